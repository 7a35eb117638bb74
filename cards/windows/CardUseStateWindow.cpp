/*
 * Builds the loss-report and unblock windows around one CardUseState. The operator searches by
 * card number, or by name when the wording allows it, and the matching members fill the grid. The
 * change button is enabled only while the current row is not yet in the target state. Searching
 * and applying both run the stored query again, so after a change the grid shows the rows as
 * stored. Tfmdis_ic and Tfm_undisic differ only in the Change and the wording they pass.
 */
#include "windows/CardUseStateWindow.h"

#include "MemberLookups.h"
#include "app/AppContext.h"
#include "db/Database.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/ChildActivation.h"
#include "windows/CardTexts.h"
#include "windows/CardWindowParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kirn::cards {

CardUseStateWindow::CardUseStateWindow(AppContext &context, CardUseState::Change change, const Wording &wording,
                                       QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(context, change)
    , m_card(parts::textBox(QStringLiteral("Edit1"), 10, this))
    , m_find(parts::button(QStringLiteral("查找"), QStringLiteral("bntfind"), this))
    , m_action(parts::button(wording.action, wording.actionName, this))
    , m_close(parts::button(QStringLiteral("关闭"), QStringLiteral("bntclose"), this))
    , m_grid(new DataGrid(this))
{
    setWindowTitle(wording.caption);
    resize(474, 313);
    // Stays disabled until a search finds a member whose card can be changed.
    m_action->setEnabled(false);

    auto *group = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *fields = new QGridLayout;
    // Only with searchByName do the radio buttons and the name box exist; otherwise m_byName and
    // m_name stay null, which search and the returnPressed connection check.
    if (wording.searchByName) {
        m_byCard = new QRadioButton(QStringLiteral("按卡号："), group);
        m_byCard->setObjectName(QStringLiteral("RadioButton1"));
        m_byCard->setChecked(true);
        m_byName = new QRadioButton(QStringLiteral("按姓名："), group);
        m_byName->setObjectName(QStringLiteral("RadioButton2"));
        m_name = parts::textBox(QStringLiteral("edtname"), 10, this);
        fields->addWidget(m_byCard, 0, 0);
        fields->addWidget(m_card, 0, 1);
        fields->addWidget(m_byName, 1, 0);
        fields->addWidget(m_name, 1, 1);
    } else {
        // addRow puts the caption in column 0 and the box in column 1 of the next free row.
        parts::addRow(fields, QStringLiteral("会员卡号："), m_card);
    }
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_find, m_action, m_close})
        buttons->addWidget(b);
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addLayout(fields, 1);
    groupLayout->addLayout(buttons);

    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns({
        GridColumn(QStringLiteral("MemberCardID"), QStringLiteral("会员|卡号")),
        GridColumn(QStringLiteral("MemberName"), QStringLiteral("会员|姓名")),
        GridColumn(QStringLiteral("MemberSex"), QStringLiteral("会员|性别")),
        GridColumn(QStringLiteral("MemberFristTime"), QStringLiteral("会员|申请日期")),
        GridColumn(QStringLiteral("MemberCardType"), QStringLiteral("会员|卡类型")),
        GridColumn(QStringLiteral("MemberUseState"), QStringLiteral("会员|卡状态")).withLookup(members::cardStateName),
    });
    m_grid->setPrompter(&context.prompter());
    // Lost cards in red.
    m_grid->setRowColouring([](const GridRow &row) { return db::boolValue(row.value(QStringLiteral("MemberUseState"))) == 0; });

    auto *heading = new QLabel(wording.heading, this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    heading->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(group);
    layout->addWidget(m_grid, 1);

    connect(m_card, &QLineEdit::returnPressed, this, &CardUseStateWindow::search);
    if (m_name)
        connect(m_name, &QLineEdit::returnPressed, this, &CardUseStateWindow::search);
    connect(m_find, &QPushButton::clicked, this, &CardUseStateWindow::search);
    connect(m_action, &QPushButton::clicked, this, &CardUseStateWindow::applyChange);
    connect(m_close, &QPushButton::clicked, this, [this] { parts::closeChildWindow(this); });
    // Constructed for the activation that moves the window to the corner.
    new ChildActivation(this);
}

// A non-zero MemberUseState means the card may be used.
bool CardUseStateWindow::rowInUse(int row) const
{
    return db::boolValue(m_grid->value(row, QStringLiteral("MemberUseState"))) != 0;
}

void CardUseStateWindow::search()
{
    // Without the name radio button, as in the unblock window, the search is always by card
    // number.
    const bool byName = m_byName && m_byName->isChecked();
    m_query = byName ? MemberCardRepository::membersNamed(m_name->text().trimmed())
                     : MemberCardRepository::membersWithCard(m_card->text().trimmed());
    // Disabled before the query runs, so a failed or empty search leaves no button enabled from an
    // earlier result.
    m_action->setEnabled(false);
    showMembers();
    if (!m_grid->hasResult())
        return;
    if (m_grid->rowCountOfResult() == 0) {
        m_state.nobodyFound();
        return;
    }
    // Example in the loss window: a first member with state 1 enables the button; one with state 0
    // gets the already-lost warning and the button stays off.
    m_grid->setCurrentRow(0);
    m_action->setEnabled(m_state.offerChange(rowInUse(0)));
}

void CardUseStateWindow::showMembers()
{
    QString error;
    if (!m_grid->showQuery(m_context.database(), m_query.sql, m_query.values, &error)) {
        m_context.prompter().error(texts::withReason(texts::queryFailed(), error));
        return;
    }
    // Connected after each successful showQuery; UniqueConnection keeps repeated searches from
    // connecting the same slot more than once.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CardUseStateWindow::currentMemberChanged, Qt::UniqueConnection);
}

void CardUseStateWindow::currentMemberChanged()
{
    const int row = m_grid->currentRow();
    // The same rule as offerChange but without a prompt, so moving through the rows never warns.
    m_action->setEnabled(row >= 0 && rowInUse(row) != m_state.targetInUse());
}

void CardUseStateWindow::applyChange()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // The member number comes from the MemberID column, which the query selects although the grid
    // has no column for it.
    const QString memberId = m_grid->value(row, QStringLiteral("MemberID")).toString();
    const bool changed = m_state.apply(memberId);
    // Reloaded whether or not the change succeeded, so a refusal caused by another desk also shows
    // the stored state.
    showMembers();
    // Keeps the cursor on the same row, clamped to the last row of the reload; for example, row 3
    // with only 2 rows left becomes row 1.
    m_grid->setCurrentRow(qMin(row, m_grid->rowCountOfResult() - 1));
    // After a success the current row is in the target state, so the button is switched off; after
    // a failure it is left as it was.
    if (changed)
        m_action->setEnabled(false);
}

// Loss window: the search may also look for a member's name.
Tfmdis_ic::Tfmdis_ic(AppContext &context, QWidget *parent)
    : CardUseStateWindow(context, CardUseState::Change::ReportLost,
                         {QStringLiteral("会员卡挂失处理"), QStringLiteral("挂失会员卡"), QStringLiteral("挂失"),
                          QStringLiteral("bntdis"), true},
                         parent)
{
}

// Unblock window: the search is by card number only.
Tfm_undisic::Tfm_undisic(AppContext &context, QWidget *parent)
    : CardUseStateWindow(context, CardUseState::Change::Unblock,
                         {QStringLiteral("会员解挂"), QStringLiteral("解挂会员卡"), QStringLiteral("解失"),
                          QStringLiteral("bntundis"), false},
                         parent)
{
}

} // namespace kirn::cards
