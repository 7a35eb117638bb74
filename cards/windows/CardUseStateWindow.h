#pragma once

#include "windows/CardUseState.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::cards {

// The window of a card state change: members found by card number (or name), shown in a grid
// with lost cards in red, and one button that makes the change for the current member.
class CardUseStateWindow : public QWidget
{
    Q_OBJECT
public:
    // "查找".
    void search();
    // The change button ("挂失" or "解失").
    void applyChange();

    DataGrid *grid() const { return m_grid; }

protected:
    struct Wording
    {
        QString caption;        // window caption
        QString heading;        // the heading above the search
        QString action;         // caption of the change button
        QString actionName;     // object name of the change button
        bool searchByName = false;  // the search may look for a name as well as a card number
    };

    CardUseStateWindow(AppContext &context, CardUseState::Change change, const Wording &wording, QWidget *parent);

private:
    void showMembers();
    void currentMemberChanged();
    bool rowInUse(int row) const;

    AppContext &m_context;
    CardUseState m_state;
    MemberQuery m_query;
    QRadioButton *m_byCard = nullptr;
    QRadioButton *m_byName = nullptr;
    QLineEdit *m_card;
    QLineEdit *m_name = nullptr;
    QPushButton *m_find;
    QPushButton *m_action;
    QPushButton *m_close;
    DataGrid *m_grid;
};

// Loss report ("会员卡挂失处理"): the member's card may no longer be used.
class Tfmdis_ic final : public CardUseStateWindow
{
    Q_OBJECT
public:
    explicit Tfmdis_ic(AppContext &context, QWidget *parent = nullptr);
};

// Unblock ("会员解挂"): a lost card may be used again.
class Tfm_undisic final : public CardUseStateWindow
{
    Q_OBJECT
public:
    explicit Tfm_undisic(AppContext &context, QWidget *parent = nullptr);
};

} // namespace kirn::cards
