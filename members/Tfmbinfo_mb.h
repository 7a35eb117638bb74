#pragma once

#include "MemberSearch.h"
#include "PickedMember.h"
#include "ui/CodeNames.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::members {

// The member picker ("会员信息"): every member in a grid, narrowed by any part of the card
// number, the name or a phone number (mobile or telephone), and the member the operator
// confirms handed back to the caller. Changes no data.
class Tfmbinfo_mb : public QDialog
{
    Q_OBJECT

public:
    explicit Tfmbinfo_mb(AppContext &context, QWidget *parent = nullptr);

    // Shows the picker modally; the confirmed member, or nothing when the operator closed it or
    // confirmed over an empty result.
    static std::optional<PickedMember> pick(AppContext &context, QWidget *parent = nullptr);

    // The member confirmed in this dialog, if any.
    const std::optional<PickedMember> &pickedMember() const { return m_picked; }

    // "过滤查询": the members whose card number, name or phone number (as chosen) contains the
    // typed text; every member when the box is empty.
    void filter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool showMembers(const BoundStatement &statement);
    void confirm();

    AppContext &m_context;
    QRadioButton *m_byCard;
    QRadioButton *m_byName;
    QRadioButton *m_byPhone;
    QLineEdit *m_card;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QPushButton *m_filter;
    DataGrid *m_members;
    QPushButton *m_confirm;
    QPushButton *m_close;
    std::optional<PickedMember> m_picked;
    CodeNames m_levels;
};

} // namespace kirn::members
