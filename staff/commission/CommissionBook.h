#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kirn::staff {

// The commission rows (LineCommission) of paid bills: each service line's performance (its
// share of the bill's amount) and, for its stylist and assistant, the commission by the shop's
// rules as they stood when the bill was paid. Both calls run inside the caller's transaction, on
// the bill as that transaction has already written it.
class CommissionBook
{
public:
    // Fixes the rows of the paid bill `consumeId` (any rows it had before go first).
    static bool recordBill(QSqlDatabase &db, const QString &consumeId, QString *error);

    // Takes the rows of a bill that is reopened or removed.
    static bool removeBill(QSqlDatabase &db, const QString &consumeId, QString *error);
};

} // namespace kirn::staff
