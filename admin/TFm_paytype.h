#pragma once

#include "ui/recordwindow/RecordWindow.h"

namespace kirn::admin {

// Payment types (table PayType).
class TFm_paytype final : public RecordWindow
{
    Q_OBJECT
public:
    explicit TFm_paytype(AppContext &context, QWidget *parent = nullptr);
};

} // namespace kirn::admin
