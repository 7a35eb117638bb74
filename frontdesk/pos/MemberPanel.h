#pragma once

#include "member/MemberRecord.h"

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
// the member's photo and read-only figures of the member shown.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addField(const QString &label, const QString &field);
    void tick();

    AppContext &m_context;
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
