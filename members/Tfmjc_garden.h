#pragma once

#include "ui/recordwindow/RecordWindow.h"

namespace kirn::members {

// Member levels (table MemberGarden).
class Tfmjc_garden final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmjc_garden(AppContext &context, QWidget *parent = nullptr);
};

} // namespace kirn::members
