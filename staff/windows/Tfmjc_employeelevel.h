#pragma once

#include "ui/recordwindow/RecordWindow.h"

namespace kirn::staff {

// The staff levels (table EmployeeLevel): 总监, 发型师, 助理 …, which the commission rules name.
class Tfmjc_employeelevel final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmjc_employeelevel(AppContext &context, QWidget *parent = nullptr);

protected:
    bool mayDelete() override;
};

} // namespace kirn::staff
