/*
 * Runs the old-card-to-new-card window. The member picker supplies a card number, and
 * CardReplacement::takeOldCard turns it into the old card kept in m_old; only then is "换卡"
 * enabled. replace() hands that card, the typed new number and the checkbox to
 * CardReplacement::replace. Once the result is Replaced it disables the button again, so each
 * replacement needs a fresh pick.
 */
#include "windows/Tfmhuanka.h"

#include "Tfmbinfo_mb.h"
#include "app/AppContext.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/ChildActivation.h"
#include "windows/CardWindowParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirn::cards {
namespace {

const QString Note = QStringLiteral("※IC卡会员换卡时，会员必须要记住其卡号方可换卡。\n新卡必须是没有初始化的卡。");

} // namespace

Tfmhuanka::Tfmhuanka(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_replacement(context)
    , m_pick(parts::button(QStringLiteral("获取旧卡号"), QStringLiteral("bntpick"), this))
    , m_oldNumber(parts::shownBox(QStringLiteral("Edticid"), QString(), this))
    , m_name(parts::shownBox(QStringLiteral("edtname"), QString(), this))
    , m_balance(parts::shownBox(QStringLiteral("edtmoney"), QString(), this))
    , m_moveRecords(new QCheckBox(QStringLiteral("是否把旧卡的消费记录更新为新卡的消费记录"), this))
    , m_newNumber(parts::textBox(QStringLiteral("DBEdit1"), 10, this))
    , m_replace(parts::button(QStringLiteral("换卡"), QStringLiteral("bntchange"), this))
    , m_exit(parts::button(QStringLiteral("退出"), QStringLiteral("bntexit"), this))
{
    setWindowTitle(QStringLiteral("旧卡换新卡"));
    resize(376, 248);
    m_moveRecords->setObjectName(QStringLiteral("CheckBox1"));
    // Moving the old card's records is the default. replace() reads the box at the moment it runs,
    // so a later change still counts.
    m_moveRecords->setChecked(true);
    // Stays disabled until pickOldCard stores an old card, which keeps the button from acting on
    // nothing.
    m_replace->setEnabled(false);

    auto *oldGroup = new QGroupBox(QStringLiteral("旧卡号："), this);
    auto *oldForm = new QGridLayout(oldGroup);
    oldForm->addWidget(m_pick, 0, 0);
    oldForm->addWidget(m_oldNumber, 0, 1);
    parts::addRow(oldForm, QStringLiteral("会员姓名："), m_name);
    parts::addRow(oldForm, QStringLiteral("旧卡余额："), m_balance);
    auto *conditionGroup = new QGroupBox(QStringLiteral("换卡更新记录的条件："), this);
    auto *conditionLayout = new QVBoxLayout(conditionGroup);
    conditionLayout->addWidget(m_moveRecords);
    auto *newGroup = new QGroupBox(QStringLiteral("新卡号："), this);
    auto *newLayout = new QVBoxLayout(newGroup);
    newLayout->addWidget(m_newNumber);
    auto *note = new QLabel(Note, newGroup);
    note->setWordWrap(true);
    newLayout->addWidget(note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_replace);
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(oldGroup);
    layout->addWidget(conditionGroup);
    layout->addWidget(newGroup);
    layout->addLayout(buttons);

    connect(m_pick, &QPushButton::clicked, this, &Tfmhuanka::pickOldCard);
    connect(m_replace, &QPushButton::clicked, this, &Tfmhuanka::replace);
    // Enter acts like the button only while the button is enabled, so pressing it before a pick or
    // after a finished replacement does nothing.
    connect(m_newNumber, &QLineEdit::returnPressed, this, [this] {
        if (m_replace->isEnabled())
            replace();
    });
    connect(m_exit, &QPushButton::clicked, this, [this] { parts::closeChildWindow(this); });
    new ChildActivation(this);
}

void Tfmhuanka::pickOldCard()
{
    const std::optional<members::PickedMember> picked = members::Tfmbinfo_mb::pick(m_context, this);
    if (!picked)
        return;
    // The previous pick is dropped before the lookup. A failed takeOldCard then leaves no old card
    // and a disabled button, while the picked number still shows in its box.
    m_old.reset();
    m_replace->setEnabled(false);
    m_oldNumber->setText(picked->cardNumber);
    std::optional<OldCard> old = m_replacement.takeOldCard(*picked);
    if (!old)
        return;
    m_old = old;
    m_name->setText(old->name);
    m_balance->setText(old->balance.toDisplayText());
    m_replace->setEnabled(true);
}

void Tfmhuanka::replace()
{
    // replace is public, so this guard also covers calls that bypass the disabled button.
    if (!m_old)
        return;
    const CardReplacement::Result result = m_replacement.replace(*m_old, m_newNumber->text(), m_moveRecords->isChecked());
    // Any other result keeps m_old and the button enabled, so the new number can be changed and
    // the replacement tried again.
    if (result == CardReplacement::Result::Replaced)
        m_replace->setEnabled(false);
}

} // namespace kirn::cards
