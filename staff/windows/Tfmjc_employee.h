#pragma once

#include "ui/recordwindow/RecordWindow.h"

namespace kirn {
class LookupComboBox;
}

namespace kirn::staff {

// The staff (table Employee): 工号, name, level, phone, hire date, in service, memo. Someone
// whose 工号 a bill line, a card sale or a top-up names is never deleted, only set out of service.
class Tfmjc_employee final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmjc_employee(AppContext &context, QWidget *parent = nullptr);

protected:
    void fillNewRow() override;
    bool checkRow() override;
    bool mayDelete() override;
    void reloadLookups() override;

private:
    LookupComboBox *m_level;
    QLineEdit *m_hireDate;
};

} // namespace kirn::staff
