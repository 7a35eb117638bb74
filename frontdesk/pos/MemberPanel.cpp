/*
 * Builds the member group box: the card box with lookup and picker buttons and a clock, a photo
 * stack, nine read-only figure boxes and, on request, a memo and two step lines. Clicks and Enter
 * only emit the panel's own signals, and the panel connects those signals to its handlers, so a
 * lookup runs the same way however it is asked for. A lookup fills the box from the reader, asks
 * MemberLookup for the member, shows him, emits memberLookedUp and then gives the reminders.
 * showMember() is the one place that fills or blanks the figures, memo and photo.
 */
#include "pos/MemberPanel.h"

#include "PictureBox.h"
#include "Tfmbinfo_mb.h"
#include "app/AppContext.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kirn::frontdesk {
MemberPanel::MemberPanel(AppContext &context, bool withInstructions, QWidget *parent)
    : QGroupBox(QStringLiteral("会员信息"), parent)
    , m_context(context)
    , m_members(context)
    , m_card(new QLineEdit(this))
    , m_lookup(new QPushButton(QStringLiteral("会员信息"), this))
    , m_pick(new QPushButton(QStringLiteral("查找会员"), this))
    , m_clock(new QLabel(this))
    , m_photoPanel(new QStackedWidget(this))
    , m_photo(new members::PictureBox(this))
{
    setObjectName(QStringLiteral("GroupBox4"));
    m_card->setObjectName(QStringLiteral("edtICID"));
    m_card->setValidator(new GbkWidthValidator(10, m_card));
    m_lookup->setObjectName(QStringLiteral("BitBtn1"));
    m_pick->setObjectName(QStringLiteral("sptfind_mb"));
    m_clock->setObjectName(QStringLiteral("clock"));
    m_photo->setObjectName(QStringLiteral("Image1"));
    m_photo->setEnabled(false);
    auto *noPhoto = new QLabel(QStringLiteral("无照片"), m_photoPanel);
    noPhoto->setAlignment(Qt::AlignCenter);
    noPhoto->setFrameShape(QFrame::Panel);
    // Page 0 is the "无照片" label and page 1 the picture; showMember and photoShown rely on this
    // order.
    m_photoPanel->addWidget(noPhoto);
    m_photoPanel->addWidget(m_photo);
    m_photoPanel->setFixedSize(96, 120);

    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(new QLabel(QStringLiteral("1、刷卡："), this));
    cardRow->addWidget(m_card, 1);
    cardRow->addWidget(m_lookup);
    cardRow->addWidget(m_pick);
    cardRow->addWidget(m_clock);

    auto *grid = new QGridLayout;
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("姓名"), QStringLiteral("MemberName")},
        {QStringLiteral("卡号"), QStringLiteral("MemberCardID")},
        {QStringLiteral("积分"), QStringLiteral("MemberCent")},
        {QStringLiteral("卡类型"), QStringLiteral("MemberCardType")},
        {QStringLiteral("消费次数"), QStringLiteral("MemberConsumeCount")},
        {QStringLiteral("卡余额"), QStringLiteral("MemberRemainSuM")},
        {QStringLiteral("消费总额"), QStringLiteral("MemberConsumeAllMoney")},
        {QStringLiteral("服务消费总额"), QStringLiteral("MemberServerConsumeMoney")},
        {QStringLiteral("产品消费总额"), QStringLiteral("MemberGoodsConsumeMoney")},
    };
    // Three fields per row, each taking a label column and a box column. Field i goes to row i /
    // 3, label column (i % 3) * 2 and the box column to its right; e.g. 卡余额 (i = 5) lands in row
    // 1, columns 4 and 5. Only box columns stretch.
    for (int i = 0; i < fields.size(); ++i) {
        QLineEdit *box = addField(fields[i].first, fields[i].second);
        grid->addWidget(new QLabel(fields[i].first + QStringLiteral("："), this), i / 3, (i % 3) * 2);
        grid->addWidget(box, i / 3, (i % 3) * 2 + 1);
        grid->setColumnStretch((i % 3) * 2 + 1, 1);
    }
    // Beside the photo: the card row, the figures and the memo; the step lines below, across.
    auto *details = new QVBoxLayout;
    details->addLayout(cardRow);
    details->addLayout(grid);
    if (withInstructions) {
        m_memo = new QPlainTextEdit(this);
        m_memo->setObjectName(QStringLiteral("MBMEMO"));
        m_memo->setReadOnly(true);
        m_memo->setFocusPolicy(Qt::NoFocus);
        // Two text lines plus 12 pixels for frame and margins.
        m_memo->setFixedHeight(2 * m_memo->fontMetrics().lineSpacing() + 12);
        auto *memoRow = new QHBoxLayout;
        memoRow->addWidget(new QLabel(QStringLiteral("备注："), this), 0, Qt::AlignTop);
        memoRow->addWidget(m_memo, 1);
        details->addLayout(memoRow);
    }
    auto *top = new QHBoxLayout;
    top->addWidget(m_photoPanel, 0, Qt::AlignTop);
    top->addLayout(details, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    if (withInstructions) {
        // The steps name the buttons and boxes as they are captioned.
        for (const QString &steps : {QStringLiteral("散客消费步骤：① 单击『1散客开单』 ② 单击『添加服务』 ③ 选择『支付方式』"
                                                    " ④ 单击『收款』"),
                                     QStringLiteral("会员消费步骤：① 插入会员卡，或在『1、刷卡』框输入卡号 ② 单击『2会员开单』"
                                                    " ③ 单击『添加服务』 ④ 选择『支付方式』 ⑤ 单击『收款』")}) {
            auto *line = new QLabel(steps, this);
            line->setObjectName(QStringLiteral("lblsteps"));
            layout->addWidget(line);
        }
    }
    // The filter sees the box's clicks and keys before the box does.
    m_card->installEventFilter(this);
    connect(m_lookup, &QPushButton::clicked, this, &MemberPanel::lookupRequested);
    connect(m_pick, &QPushButton::clicked, this, &MemberPanel::pickRequested);
    // Handlers hang on the panel's signals rather than the buttons, so Enter in the box and the
    // button take the same path. A lookup request reads the reader; a pick does not.
    connect(this, &MemberPanel::lookupRequested, this, [this] { lookUp(true); });
    connect(this, &MemberPanel::pickRequested, this, &MemberPanel::pick);
    // The clock only shows the time; it does no work.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MemberPanel::tick);
    timer->start(1000);
    // Filled at once so the clock is not blank for the first second.
    tick();
    showMember(std::nullopt);
}

QLineEdit *MemberPanel::addField(const QString &label, const QString &field)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(field);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAccessibleName(label);
    // Keyed by field name; every key showMember uses is inserted here from the constructor's field
    // list.
    m_fields.insert(field, box);
    return box;
}

QString MemberPanel::typedCard() const
{
    // Surrounding spaces are dropped, so a box holding only spaces counts as empty.
    return m_card->text().trimmed();
}

void MemberPanel::showMember(const std::optional<MemberRecord> &member)
{
    // Stored before the widgets change, so shownMember() follows every call, including one that
    // blanks the panel.
    m_member = member;
    if (!member) {
        for (QLineEdit *box : std::as_const(m_fields))
            box->clear();
        if (m_memo)
            m_memo->clear();
        m_photo->showPicture(QString());
        m_photoPanel->setCurrentIndex(0);
        m_photo->hide();
        return;
    }
    const MemberFigures &f = member->figures;
    m_fields[QStringLiteral("MemberName")]->setText(member->name);
    m_fields[QStringLiteral("MemberCardID")]->setText(member->cardId);
    m_fields[QStringLiteral("MemberCent")]->setText(QString::number(f.cent));
    m_fields[QStringLiteral("MemberCardType")]->setText(member->cardType);
    m_fields[QStringLiteral("MemberConsumeCount")]->setText(QString::number(f.consumeCount));
    // Money is shown in yuan with the shared money format; points and counts are shown as plain
    // numbers.
    m_fields[QStringLiteral("MemberRemainSuM")]->setText(format::number(format::moneyFormat(), f.remainSum.toYuan()));
    m_fields[QStringLiteral("MemberConsumeAllMoney")]->setText(format::number(format::moneyFormat(), f.consumeAllMoney.toYuan()));
    m_fields[QStringLiteral("MemberServerConsumeMoney")]->setText(format::number(format::moneyFormat(), f.serverConsumeMoney.toYuan()));
    m_fields[QStringLiteral("MemberGoodsConsumeMoney")]->setText(format::number(format::moneyFormat(), f.goodsConsumeMoney.toYuan()));
    if (m_memo)
        m_memo->setPlainText(member->memo);
    // A member without a photo file shows the empty panel.
    const bool withPhoto = !member->picture.trimmed().isEmpty();
    m_photo->showPicture(withPhoto ? member->picture : QString());
    m_photoPanel->setCurrentIndex(withPhoto ? 1 : 0);
    m_photo->setVisible(withPhoto);
}

bool MemberPanel::photoShown() const
{
    return m_photoPanel->currentIndex() == 1;
}

bool MemberPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card) {
        // A click into the box starts a new card number.
        if (event->type() == QEvent::MouseButtonPress)
            m_card->clear();
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Return or keypad Enter alone: the mask allows only the keypad flag, so Shift+Enter
            // or Ctrl+Enter fall through to the box.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & ~Qt::KeypadModifier)) {
                // Focus leaves the box, and the event is consumed so the box never sees the Enter.
                m_lookup->setFocus(Qt::TabFocusReason);
                emit lookupRequested();
                return true;
            }
        }
    }
    // Mouse presses clear the box but are still passed on, so the click also places the cursor.
    return QGroupBox::eventFilter(watched, event);
}

void MemberPanel::lookUp(bool readCard)
{
    // A card in the reader gives its number; without one the typed number counts.
    if (readCard)
        if (const std::optional<QString> number = m_members.readCard())
            m_card->setText(*number);
    // When the reader gives no number, the typed number stays and is looked up.
    const std::optional<MemberRecord> member = m_members.lookUp(typedCard());
    // MemberLookup has already said why nothing was found; the panel keeps showing the previous
    // member.
    if (!member)
        return;
    showMember(member);
    // Listeners hear of the member before the debt and balance reminders are given.
    emit memberLookedUp(*member);
    m_members.remindOfDebt(*member);
    m_members.remindOfLowBalance(*member);
}

void MemberPanel::pick()
{
    const std::optional<members::PickedMember> picked = members::Tfmbinfo_mb::pick(m_context, this);
    // Cancelling the picker changes nothing.
    if (!picked)
        return;
    // The picked member counts, not whatever card happens to be in the reader.
    m_card->setText(picked->cardNumber);
    lookUp(false);
}

void MemberPanel::tick()
{
    m_clock->setText(m_context.clock().timeText());
}

} // namespace kirn::frontdesk
