#pragma once

#include "ui/recordwindow/RecordWindow.h"

namespace kirn::admin {

// Payment types (table PayType). The types the checkout and the reports find by name (现金,
// 卡付, 银联) can be neither deleted nor renamed.
class TFm_paytype final : public RecordWindow
{
    Q_OBJECT
public:
    explicit TFm_paytype(AppContext &context, QWidget *parent = nullptr);

    static bool isReservedName(const QString &name);

protected:
    QString changeRefusal() const override;
};

} // namespace kirn::admin
