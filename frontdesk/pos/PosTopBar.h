#pragma once

#include "pos/PosMode.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kirn::frontdesk {

// The window's commands across its top: at the front desk the new walk-in and member bills
// and the way into bill modification; in bill modification the reopening of the current paid
// bill with its hint; in both the close button, and beside it, in large type, the change to hand
// back after a cash payment.
class PosTopBar final : public QWidget
{
    Q_OBJECT

public:
    explicit PosTopBar(PosMode mode, QWidget *parent = nullptr);

    // Bill modification: reopening is offered for a paid bill only.
    void setReopenEnabled(bool enabled);
    // "找零：￥4.00"; an empty text hides it.
    void showChange(const QString &change);

signals:
    void walkInBillRequested();
    void memberBillRequested();
    // "进入修改单据" at the front desk, "单击单据" (reopen) in bill modification.
    void modifyRequested();
    void closeRequested();

private:
    QPushButton *m_modify = nullptr;
    QLabel *m_change = nullptr;
};

} // namespace kirn::frontdesk
