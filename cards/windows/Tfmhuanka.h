#pragma once

#include "windows/CardReplacement.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kirn {
class AppContext;
}

namespace kirn::cards {

// Card replacement ("旧卡换新卡"): the member picked here moves from his old card number onto a
// new blank card, with the old card's records if the box is ticked. "换卡" acts only on a
// member picked in this window.
class Tfmhuanka final : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmhuanka(AppContext &context, QWidget *parent = nullptr);

    // "获取旧卡号".
    void pickOldCard();
    // "换卡".
    void replace();

private:
    AppContext &m_context;
    CardReplacement m_replacement;
    std::optional<OldCard> m_old;
    QPushButton *m_pick;
    QLineEdit *m_oldNumber;
    QLineEdit *m_name;
    QLineEdit *m_balance;
    QCheckBox *m_moveRecords;
    QLineEdit *m_newNumber;
    QPushButton *m_replace;
    QPushButton *m_exit;
};

} // namespace kirn::cards
