#pragma once

#include "ui/recordwindow/RecordWindow.h"

#include <QHash>

class QLabel;

namespace kirn {
class LookupComboBox;
class ShiftedPasswordEdit;
}

namespace kirn::admin {

// Operators who may log in (table Operator): login name, password in its stored form and
// permission group.
class Tfmjc_operator final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmjc_operator(AppContext &context, QWidget *parent = nullptr);

protected:
    void reloadLookups() override;

private:
    void showGroupName();

    ShiftedPasswordEdit *m_password;
    LookupComboBox *m_group;
    QLabel *m_groupName;
    QHash<QString, QString> m_groupNames;
};

} // namespace kirn::admin
