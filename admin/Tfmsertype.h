#pragma once

#include "ui/recordwindow/RecordWindow.h"

namespace kirn::admin {

// Service types (table ServerClass).
class Tfmsertype final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmsertype(AppContext &context, QWidget *parent = nullptr);
};

} // namespace kirn::admin
