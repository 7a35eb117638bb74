/*
 * Three member report windows built on ReportWindow. In each, a button runs a query that checks
 * the condition fields, runs a statement from MemberConsumptionQueries into the grid through
 * runQuery, and stores the shop text chosen at that moment for the print heading. Tfmbr_mbcon
 * looks up the card holder while it queries and shows the name and balance beside the bill list.
 * Tfm_mbconmx looks the holder up earlier, on Enter in the card field or after a card read, and
 * queries the card's movements only on its own button. Tfmanalyze_member lists members over a date
 * range, showing level names through m_levels. The two card windows show their read-card button
 * only while cardReaderInUse() says so, checked on each activation.
 */
#include "windows/MemberConsumptionWindows.h"

#include "MemberLookups.h"
#include "app/AppContext.h"
#include "text/Money.h"
#include "queries/MemberConsumptionQueries.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirn::reports {
namespace {


// Bill columns of Tfmbr_mbcon. The date column's footer carries a text label and both money
// columns are summed. Each of the three sorts by a clause that begins with a blank, such as "
// order by consumemoney DESC", which is appended to the stored statement.
QList<GridColumn> billColumns()
{
    return {
        GridColumn(QStringLiteral("consumedate"), QStringLiteral("消费日期"))
            .withFooterText(QStringLiteral("消费次数"))
            .sortable(QStringLiteral(" order by consumedate ASC"), QStringLiteral(" order by consumedate DESC")),
        GridColumn(QStringLiteral("consumeservermoney"), QStringLiteral("服务消费额"))
            .asMoney()
            .withFooterSum()
            .sortable(QStringLiteral(" order by consumeservermoney ASC"), QStringLiteral(" order by consumeservermoney DESC")),
        GridColumn(QStringLiteral("consumemoney"), QStringLiteral("消费总额"))
            .asMoney()
            .withFooterSum()
            .sortable(QStringLiteral(" order by consumemoney ASC"), QStringLiteral(" order by consumemoney DESC")),
    };
}

// Movement columns of Tfm_mbconmx, named after the upper-case result fields of the movement
// statement. Only the date and the amount XFJE can be sorted, and only XFJE is summed in the
// footer.
QList<GridColumn> movementColumns()
{
    return {
        GridColumn(QStringLiteral("XFRQ"), QStringLiteral("消费日期"))
            .withFooterText(QStringLiteral("小计"))
            .sortable(QStringLiteral(" order by XFRQ ASC"), QStringLiteral(" order by XFRQ DESC")),
        GridColumn(QStringLiteral("contype"), QStringLiteral("消费类型")),
        GridColumn(QStringLiteral("XFID"), QStringLiteral("消费品编号")),
        GridColumn(QStringLiteral("XFNAME"), QStringLiteral("消费品名称")),
        GridColumn(QStringLiteral("XFDJ"), QStringLiteral("消费单价")).asMoney(),
        GridColumn(QStringLiteral("XFSL"), QStringLiteral("消费数量")),
        GridColumn(QStringLiteral("XFJE"), QStringLiteral("消费金额"))
            .asMoney()
            .withFooterSum()
            .sortable(QStringLiteral(" order by XFJE ASC"), QStringLiteral(" order by XFJE DESC")),
    };
}

// The level column shows names through levels.lookup(), which is taken while the CodeNames is
// still empty. onActivated loads the names later and repaints the grid.
QList<GridColumn> memberColumns(const CodeNames &levels)
{
    // Builds both sort clauses for one field. For example, "memberremainsum" gives "order by
    // memberremainsum ASC" and "order by memberremainsum DESC". The column is taken by value and
    // the sortable copy is returned.
    auto sortedBy = [](GridColumn column, const QString &field) {
        return column.sortable(QStringLiteral("order by %1 ASC").arg(field), QStringLiteral("order by %1 DESC").arg(field));
    };
    // Name, card and level cannot be sorted. The card column's footer counts the rows, placed next
    // to the name column's footer label, and the three money columns are summed.
    return {
        GridColumn(QStringLiteral("membername"), QStringLiteral("会员|姓名")).withFooterText(QStringLiteral("会员总数：")),
        GridColumn(QStringLiteral("membercardid"), QStringLiteral("会员|卡号")).withFooterCount(),
        GridColumn(QStringLiteral("membergardenid"), QStringLiteral("会员|等级")).withLookup(levels.lookup()),
        sortedBy(GridColumn(QStringLiteral("memberconsumecount"), QStringLiteral("会员|消费次数")),
                 QStringLiteral("memberconsumecount")),
        sortedBy(GridColumn(QStringLiteral("memberlastertime"), QStringLiteral("会员|最后消费日期")),
                 QStringLiteral("memberlastertime")),
        sortedBy(GridColumn(QStringLiteral("memberremainsum"), QStringLiteral("会员|余额")).asMoney().withFooterSum(),
                 QStringLiteral("memberremainsum")),
        sortedBy(GridColumn(QStringLiteral("memberconsumeallmoney"), QStringLiteral("会员|消费总额"))
                     .asMoney()
                     .withFooterSum(),
                 QStringLiteral("memberconsumeallmoney")),
        sortedBy(GridColumn(QStringLiteral("memberserverconsumemoney"), QStringLiteral("会员|服务消费金额"))
                     .asMoney()
                     .withFooterSum(),
                 QStringLiteral("memberserverconsumemoney")),
    };
}

// The card field of both card windows, with the object name they share. The ten-character limit
// holds for setText as well as typing, so a longer number from the card reader is cut to ten
// characters.
QLineEdit *cardNumberEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("edticid"));
    edit->setMaxLength(10);
    return edit;
}

} // namespace

// --- 会员消费查询 -------------------------------------------------------------------------------

Tfmbr_mbcon::Tfmbr_mbcon(AppContext &context, QWidget *parent)
    : ReportWindow(context, QStringLiteral("会员消费查询"), parent)
    , m_card(cardNumberEdit(this))
    , m_name(new QLineEdit(this))
    , m_balance(new QLineEdit(this))
    , m_readCard(createButton(QStringLiteral("读卡"), QStringLiteral("icread")))
    , m_grid(createGrid(QStringLiteral("DBGridEh1"), billColumns()))
{
    // Name and balance are filled only by the card lookup in query, so they are read-only.
    m_name->setObjectName(QStringLiteral("edtmbname"));
    m_name->setReadOnly(true);
    m_balance->setObjectName(QStringLiteral("edtremain"));
    m_balance->setReadOnly(true);
    m_grid->setEmptySortMessage(QStringLiteral("查询数据为空\r\n不能排序"));

    QPushButton *find = createButton(QStringLiteral(" 查询"), QStringLiteral("sptfind"));
    QPushButton *print = createButton(QStringLiteral("打印"), QStringLiteral("bntprint"));
    QPushButton *close = createButton(QStringLiteral("关闭"), QStringLiteral("bntclose"));

    // Two rows inside the condition box: the card field with the four buttons, then name, balance
    // and the shop filter. layOut puts the box above the grid under the heading text.
    auto *group = new QGroupBox(QStringLiteral("查询条件："), this);
    auto *rows = new QVBoxLayout(group);
    auto *first = new QHBoxLayout;
    first->addWidget(new QLabel(QStringLiteral("卡号："), group));
    first->addWidget(m_card);
    for (QPushButton *b : {m_readCard, find, print, close})
        first->addWidget(b);
    first->addStretch();
    auto *second = new QHBoxLayout;
    second->addWidget(new QLabel(QStringLiteral("会员姓名："), group));
    second->addWidget(m_name);
    second->addWidget(new QLabel(QStringLiteral("余额："), group));
    second->addWidget(m_balance);
    second->addSpacing(12);
    second->addWidget(createShopFilter());
    second->addStretch();
    rows->addLayout(first);
    rows->addLayout(second);
    layOut(QStringLiteral("会员总消费明细查询"), group, m_grid);
    resize(600, 440);

    // Return in the card field runs the query straight away, whereas in Tfm_mbconmx Enter only
    // looks up the member.
    connect(m_card, &QLineEdit::returnPressed, this, &Tfmbr_mbcon::query);
    connect(find, &QPushButton::clicked, this, &Tfmbr_mbcon::query);
    connect(m_readCard, &QPushButton::clicked, this, &Tfmbr_mbcon::readCard);
    connect(print, &QPushButton::clicked, this, &Tfmbr_mbcon::print);
    connect(close, &QPushButton::clicked, this, &ReportWindow::closeWindow);
}

void Tfmbr_mbcon::onActivated()
{
    m_readCard->setVisible(cardReaderInUse());
}

void Tfmbr_mbcon::query()
{
    const QString card = m_card->text().trimmed();
    // Without a card number nothing is queried: the user is asked to swipe a card, focus returns
    // to the field, and the grid keeps its earlier result.
    if (card.isEmpty()) {
        context().prompter().inform(QStringLiteral("请刷卡读取会员卡号！"));
        m_card->setFocus();
        return;
    }
    QString error;
    const std::optional<CardHolder> holder = cardHolder(context().database(), card, &error);
    // A non-empty error means the lookup itself failed. The message is shown, and the fields, the
    // stored card and the grid stay as they were.
    if (!error.isEmpty()) {
        context().prompter().error(error);
        return;
    }
    // An unknown card is no error: holder is empty, name and balance are cleared, and the bill
    // query still runs for the card number.
    m_name->setText(holder ? holder->name : QString());
    m_balance->setText(holder ? Money::fromYuan(holder->balance).toDisplayText() : QString());
    // Card and shop text are stored at query time, so the print heading names the conditions of
    // the grid's result even if the field or shop filter changes afterwards.
    m_queriedCard = card;
    m_queriedShopText = chosenShopText();
    runQuery(*m_grid, memberBills(card, chosenShop()));
}

void Tfmbr_mbcon::readCard()
{
    if (const std::optional<QString> number = readCardNumber())
        m_card->setText(*number);
}

GridPrintSettings Tfmbr_mbcon::printSettings() const
{
    GridPrintSettings settings;
    // Cleared first, so the settings hold only the header font, the centre text and the lines set
    // below.
    settings.clear();
    settings.headerFontFamily = QStringLiteral("黑体");
    settings.headerFontSize = 12;
    settings.centreText = {QStringLiteral("会员查询表")};
    // The first line joins the label, the stored card and the stored shop text with nothing
    // between them; the name line uses the name field as it stands.
    settings.linesBeforeGrid = {QStringLiteral("会员卡号：") + m_queriedCard + m_queriedShopText,
                                QStringLiteral("会员姓名") + m_name->text().trimmed()};
    return settings;
}

void Tfmbr_mbcon::print()
{
    // Printing needs a query that ran and returned rows; otherwise the user gets a message instead
    // of a preview.
    if (!m_grid->hasResult() || m_grid->rowCountOfResult(false) == 0) {
        context().prompter().inform(QStringLiteral("没有符合查询条件的数据可打印！"));
        return;
    }
    previewGrid(*m_grid, printSettings());
}

// --- 会员消费明细查询 ---------------------------------------------------------------------------

Tfm_mbconmx::Tfm_mbconmx(AppContext &context, QWidget *parent)
    : ReportWindow(context, QStringLiteral("会员消费明细查询"), parent)
    , m_card(cardNumberEdit(this))
    , m_name(new QLineEdit(this))
    , m_readCard(createButton(QStringLiteral("读卡"), QStringLiteral("icread")))
    , m_grid(createGrid(QStringLiteral("DBGridEh1"), movementColumns()))
{
    // The name field is filled only by lookUpMember and is disabled, so it cannot be typed into.
    m_name->setObjectName(QStringLiteral("Edit2"));
    m_name->setEnabled(false);
    m_grid->setEmptySortMessage(QStringLiteral("查询数据为空不能排序"));

    QPushButton *find = createButton(QStringLiteral("查询"), QStringLiteral("Button1"));
    QPushButton *print = createButton(QStringLiteral("打印"), QStringLiteral("bntprint"));
    QPushButton *close = createButton(QStringLiteral("退出"), QStringLiteral("bntclose"));

    QGroupBox *conditions = createConditionRow(QStringLiteral("查询条件："),
                                               {{QStringLiteral("会员卡号："), m_card},
                                                {QStringLiteral(" 姓名："), m_name},
                                                {},
                                                {QString(), createShopFilter()}},
                                               {m_readCard, find, print, close});
    layOut(QString(), conditions, m_grid);
    resize(760, 440);

    // The card field's key presses pass through eventFilter first, which lets Enter be consumed
    // and move focus instead of reaching the line edit.
    m_card->installEventFilter(this);
    connect(find, &QPushButton::clicked, this, &Tfm_mbconmx::query);
    connect(m_readCard, &QPushButton::clicked, this, &Tfm_mbconmx::readCard);
    connect(print, &QPushButton::clicked, this, &Tfm_mbconmx::print);
    connect(close, &QPushButton::clicked, this, &ReportWindow::closeWindow);
}

void Tfm_mbconmx::onActivated()
{
    m_readCard->setVisible(cardReaderInUse());
}

// Return or Enter in the card field looks the member up and then moves focus to the next control,
// even when no member was found. Returning true keeps the key from the line edit. Every other
// event, and every other watched object, goes on to ReportWindow::eventFilter.
bool Tfm_mbconmx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lookUpMember();
            focusNextChild();
            return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

// Shows the holder's name for the trimmed card text. An unknown card clears the name and says so;
// a failed lookup shows the error and leaves the name as it was.
void Tfm_mbconmx::lookUpMember()
{
    QString error;
    const std::optional<CardHolder> holder = cardHolder(context().database(), m_card->text().trimmed(), &error);
    if (!error.isEmpty()) {
        context().prompter().error(error);
        return;
    }
    if (!holder) {
        m_name->clear();
        context().prompter().inform(QStringLiteral("没有此会员信息"));
        return;
    }
    m_name->setText(holder->name);
}

void Tfm_mbconmx::readCard()
{
    // When the reader gives no number, the field stays unchanged and nothing is looked up. A
    // number that is read is looked up at once, unlike in Tfmbr_mbcon.
    if (const std::optional<QString> number = readCardNumber()) {
        m_card->setText(*number);
        lookUpMember();
    }
}

void Tfm_mbconmx::query()
{
    // Only an empty card is refused; the movements are queried whether or not the member lookup
    // found a holder.
    const QString card = m_card->text().trimmed();
    if (card.isEmpty()) {
        context().prompter().inform(QStringLiteral("请刷卡或输入会员卡号"));
        return;
    }
    // Only the shop text is stored here; the print heading takes card and name from the fields
    // themselves.
    m_queriedShopText = chosenShopText();
    runQuery(*m_grid, cardMovements(card, chosenShop()));
}

GridPrintSettings Tfm_mbconmx::printSettings() const
{
    GridPrintSettings settings;
    settings.clear();
    settings.centreText = {QStringLiteral("会员消费明细查询")};
    // Name and card come from the fields as they are at print time, while the shop text is the one
    // from the last query.
    settings.linesBeforeGrid = {QStringLiteral("会员姓名：") + m_name->text() + QStringLiteral("       会员卡号：")
                                + m_card->text() + m_queriedShopText};
    return settings;
}

void Tfm_mbconmx::print()
{
    // Without a result, print does nothing and shows no message.
    if (!m_grid->hasResult())
        return;
    previewGrid(*m_grid, printSettings());
}

// --- 会员消费分析 -------------------------------------------------------------------------------

Tfmanalyze_member::Tfmanalyze_member(AppContext &context, QWidget *parent)
    : ReportWindow(context, QStringLiteral("会员消费分析"), parent)
    , m_from(createDateEdit(QStringLiteral("dateb")))
    , m_to(createDateEdit(QStringLiteral("datee")))
    , m_grid(createGrid(QStringLiteral("DBGridEh1"), memberColumns(m_levels)))
{
    m_grid->setEmptySortMessage(QStringLiteral("查询数据为空\r\n不能排序"));
    QPushButton *run = createButton(QStringLiteral("查询分析"), QStringLiteral("bntquery"));
    QPushButton *close = createButton(QStringLiteral("关闭退出"), QStringLiteral("bntclose"));

    QGroupBox *conditions = createConditionRow(QStringLiteral("查询条件："),
                                               {{QStringLiteral("消费日期从："), m_from},
                                                {QStringLiteral("到："), m_to},
                                                {},
                                                {QString(), createShopFilter()}},
                                               {run, close});
    layOut(QString(), conditions, m_grid);
    resize(860, 460);

    connect(run, &QPushButton::clicked, this, &Tfmanalyze_member::query);
    connect(close, &QPushButton::clicked, this, &ReportWindow::closeWindow);
}

void Tfmanalyze_member::onActivated()
{
    // Each activation resets both dates to today, so the default range covers that single day, and
    // reloads the level names.
    m_from->setDate(today());
    m_to->setDate(today());
    // Level names in the grid; without them the numbers show.
    m_levels.load(context().database(), members::levelNamesStatement());
    // Repaints the rows already shown so the level column picks up the names just loaded.
    m_grid->viewport()->update();
}

void Tfmanalyze_member::query()
{
    // A start after the end finds nothing; there is no message for it.
    runQuery(*m_grid, membersLastSeenIn(rangeOf(*m_from, *m_to), chosenShop()));
}

} // namespace kirn::reports
