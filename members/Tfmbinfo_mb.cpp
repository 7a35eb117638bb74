/*
 * A modal member picker. The constructor lays out three filter boxes, each with a radio button,
 * above a read-only grid, loads the level names the grid shows, and lists every member. filter()
 * chooses the search field from the checked radio button and hands the statement to showMembers(),
 * which runs it, reports any error and makes the first row current. confirm() copies the current
 * grid row into m_picked and accepts the dialog, and pick() then returns that value. Clicking into
 * a box clears it and selects its radio button, so the next filter searches that field.
 */
#include "Tfmbinfo_mb.h"

#include "MemberLookups.h"
#include "app/AppContext.h"
#include "ui/DataGrid.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kirn::members {
namespace {

// The prefix of every query error shown by this dialog; the database's own error text is appended
// after it.
const QString QueryFailed = QStringLiteral("数据库查询出错！\n");

// Column layout of the picker grid; the level column shows names through the loaded levels' lookup
// instead of the stored level codes.
QList<GridColumn> memberColumns(const CodeNames &levels)
{
    return {
        GridColumn(QStringLiteral("MemberCardID"), QStringLiteral("会员|卡号")).withFooterText(QStringLiteral("记录数")),
        GridColumn(QStringLiteral("MemberName"), QStringLiteral("会员|姓名")).withFooterCount(),
        GridColumn(QStringLiteral("MemberSex"), QStringLiteral("会员|性别")),
        GridColumn(QStringLiteral("MemberGardenID"), QStringLiteral("会员|等级")).withLookup(levels.lookup()),
        GridColumn(QStringLiteral("MemberCardType"), QStringLiteral("会员|卡类型")),
        GridColumn(QStringLiteral("MemberCent"), QStringLiteral("会员|积分")),
        GridColumn(QStringLiteral("MemberMemo1"), QStringLiteral("会员|手机")),
        GridColumn(QStringLiteral("MemberPhono"), QStringLiteral("会员|电话")),
    };
}

} // namespace

Tfmbinfo_mb::Tfmbinfo_mb(AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_byCard(new QRadioButton(QStringLiteral("卡号："), this))
    , m_byName(new QRadioButton(QStringLiteral("姓名："), this))
    , m_byPhone(new QRadioButton(QStringLiteral("电话："), this))
    , m_card(new QLineEdit(this))
    , m_name(new QLineEdit(this))
    , m_phone(new QLineEdit(this))
    , m_filter(new QPushButton(QStringLiteral("过滤查询"), this))
    , m_members(new DataGrid(this))
    , m_confirm(new QPushButton(QStringLiteral("确定"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("Tfmbinfo_mb"));
    setWindowTitle(QStringLiteral("会员信息"));
    m_byCard->setObjectName(QStringLiteral("RadioButton1"));
    m_byName->setObjectName(QStringLiteral("RadioButton2"));
    m_byPhone->setObjectName(QStringLiteral("RadioButton3"));
    m_card->setObjectName(QStringLiteral("edtcardid"));
    m_name->setObjectName(QStringLiteral("edtname"));
    m_phone->setObjectName(QStringLiteral("edtphone"));
    m_phone->setPlaceholderText(QStringLiteral("手机或电话号码"));
    m_filter->setObjectName(QStringLiteral("bntfilter"));
    m_members->setObjectName(QStringLiteral("DBGridEh1"));
    m_confirm->setObjectName(QStringLiteral("BitBtn1"));
    m_close->setObjectName(QStringLiteral("BitBtn2"));
    // Searching by card number is the starting choice until a box is clicked.
    m_byCard->setChecked(true);
    // With no auto-default buttons, Enter in a filter box only triggers that box's returnPressed
    // and so runs filter(), without also pressing 确定 or 关闭.
    m_filter->setAutoDefault(false);
    m_confirm->setAutoDefault(false);
    m_close->setAutoDefault(false);

    // Level names in the grid; without them the numbers show.
    m_levels.load(context.database(), levelNamesStatement());
    m_members->setColumns(memberColumns(m_levels));
    m_members->setReadOnly(true);
    m_members->setPrompter(&context.prompter());

    auto *group = new QGroupBox(QStringLiteral("过滤条件："), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *conditions = new QGridLayout(group);
    conditions->addWidget(m_byCard, 0, 0);
    conditions->addWidget(m_card, 0, 1);
    conditions->addWidget(m_byName, 1, 0);
    conditions->addWidget(m_name, 1, 1);
    conditions->addWidget(m_byPhone, 2, 0);
    conditions->addWidget(m_phone, 2, 1);
    conditions->addWidget(m_filter, 0, 2, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_members, 1);
    layout->addLayout(buttons);
    resize(600, 420);

    // Mouse presses on the three boxes reach eventFilter(), which switches the search field.
    m_card->installEventFilter(this);
    m_name->installEventFilter(this);
    m_phone->installEventFilter(this);
    connect(m_card, &QLineEdit::returnPressed, this, &Tfmbinfo_mb::filter);
    connect(m_name, &QLineEdit::returnPressed, this, &Tfmbinfo_mb::filter);
    connect(m_phone, &QLineEdit::returnPressed, this, &Tfmbinfo_mb::filter);
    connect(m_filter, &QPushButton::clicked, this, &Tfmbinfo_mb::filter);
    // Double-clicking a row confirms it the same way as the 确定 button.
    connect(m_members, &QAbstractItemView::doubleClicked, this, &Tfmbinfo_mb::confirm);
    connect(m_confirm, &QPushButton::clicked, this, &Tfmbinfo_mb::confirm);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // The grid opens with every member listed, before any filter text is typed.
    showMembers(allMembers());
}

// The dialog lives on the stack, so the picked member is copied out of it before it is destroyed
// on return.
std::optional<PickedMember> Tfmbinfo_mb::pick(AppContext &context, QWidget *parent)
{
    Tfmbinfo_mb picker(context, parent);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.pickedMember();
}

bool Tfmbinfo_mb::eventFilter(QObject *watched, QEvent *event)
{
    // Clicking into a box starts a new search text and chooses that box's filter.
    if (event->type() == QEvent::MouseButtonPress && (watched == m_card || watched == m_name || watched == m_phone)) {
        // The check above limits watched to the three filter boxes, so the cast always yields one
        // of the QLineEdits.
        auto *box = static_cast<QLineEdit *>(watched);
        box->clear();
        (box == m_card ? m_byCard : box == m_name ? m_byName : m_byPhone)->setChecked(true);
    }
    // The press still goes on to the box, so it gets focus and the cursor as usual.
    return QDialog::eventFilter(watched, event);
}

void Tfmbinfo_mb::filter()
{
    // When neither card nor name is checked, the search field falls back to phone.
    const MemberSearchField field = m_byCard->isChecked()   ? MemberSearchField::CardNumber
                                    : m_byName->isChecked() ? MemberSearchField::Name
                                                            : MemberSearchField::Phone;
    const QLineEdit *box = field == MemberSearchField::CardNumber ? m_card
                           : field == MemberSearchField::Name     ? m_name
                                                                  : m_phone;
    // Text made only of spaces trims to empty and shows every member, just like an empty box.
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        showMembers(allMembers());
        return;
    }
    // When the query fails, showMembers has already shown the error, so no "not found" message
    // follows it.
    if (!showMembers(membersContaining(field, text)))
        return;
    // An empty result gets a message that names the field searched, e.g. the name message when 姓名
    // is checked.
    if (m_members->rowCountOfResult(false) == 0)
        m_context.prompter().inform(field == MemberSearchField::CardNumber ? QStringLiteral("没有发现该卡号的会员")
                                    : field == MemberSearchField::Name     ? QStringLiteral("没有发现该姓名的会员")
                                                                           : QStringLiteral("没有发现该电话号码的会员"));
}

bool Tfmbinfo_mb::showMembers(const BoundStatement &statement)
{
    QString error;
    if (!m_members->showQuery(m_context.database(), statement.sql, statement.values, &error)) {
        m_context.prompter().error(QueryFailed + error);
        return false;
    }
    // Row 0 becomes current so that confirming without a click picks the first listed member.
    m_members->setCurrentRow(0);
    return true;
}

void Tfmbinfo_mb::confirm()
{
    const int row = m_members->currentRow();
    // Confirming is refused when no query result exists or the current row lies outside the listed
    // rows.
    if (!m_members->hasResult() || row < 0 || row >= m_members->rowCountOfResult(false)) {
        // Nothing listed, nothing to hand back: close without a pick.
        m_picked.reset();
        reject();
        return;
    }
    // The picked data is read from the grid's source model at the current row.
    m_picked = pickedMemberOf(GridRow(*m_members->sourceModel(), row));
    accept();
}

} // namespace kirn::members
