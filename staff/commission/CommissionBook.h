#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kirn::staff {

// The commission rows (LineCommission) of paid bills: each line's performance (its share of the
// bill's amount, spread over the service and goods lines alike) and, for a service line's stylist
// and assistant and a goods line's seller, the commission by the shop's rules as they stood when
// the bill was paid. A goods line's row names the goods line (GoodsconsumeID) in ServerconsumeID,
// with the seller as 主, not designated. Both calls run inside the caller's transaction, on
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
