#pragma once

#include "member/MemberRecord.h"
#include "pos/MemberLookup.h"

#include <QGroupBox>
#include <QHash>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kirn {
class AppContext;
}
namespace kirn::members {
class PictureBox;
}

namespace kirn::frontdesk {

// "会员信息" of the front desk: the card-number box with its lookup and picker buttons, a clock,
// the member's photo and read-only figures of the member shown. A lookup (Enter in the box or
// "会员信息") reads the card in the reader when the card layer is on, finds the member in use,
// brings the figures in line with the card's movements and reminds of debt and a low balance;
// "查找会员" picks a member from the list and looks him up.
class MemberPanel final : public QGroupBox
{
    Q_OBJECT

public:
    // The bill-modification window shows neither the instructions nor the memo.
    MemberPanel(AppContext &context, bool withInstructions, QWidget *parent = nullptr);

    QLineEdit *cardBox() const { return m_card; }
    QString typedCard() const;

    // Shows the member's figures and photo; nothing blanks the panel and hides the photo.
    void showMember(const std::optional<MemberRecord> &member);
    const std::optional<MemberRecord> &shownMember() const { return m_member; }
    bool photoShown() const;

signals:
    // Enter in the card box or "会员信息".
    void lookupRequested();
    // "查找会员".
    void pickRequested();
    // A member was found by a lookup or a pick and is shown.
    void memberLookedUp(const MemberRecord &member);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addField(const QString &label, const QString &field);
    void lookUp(bool readCard);
    void pick();
    void tick();

    AppContext &m_context;
    MemberLookup m_members;
    QLineEdit *m_card;
    QPushButton *m_lookup;
    QPushButton *m_pick;
    QLabel *m_clock;
    QStackedWidget *m_photoPanel;
    members::PictureBox *m_photo;
    QPlainTextEdit *m_memo = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    std::optional<MemberRecord> m_member;
};

} // namespace kirn::frontdesk
