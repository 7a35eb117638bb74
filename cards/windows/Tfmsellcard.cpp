/*
 * Builds the card-sale window: a card form, a grid of every recorded sale, and buttons that hand
 * their work to the CardSale in m_sale. sell collects the form as text into a SaleForm. When
 * CardSale returns a sale id, the grid is reloaded on that row, the form is cleared and the
 * receipt is printed, in that order. Remove, correct and reprint act on the grid's current row and
 * do nothing when there is none. Each activation of the window reloads the card-type list.
 */
#include "windows/Tfmsellcard.h"

#include "app/AppContext.h"
#include "picker/EmployeeIdBox.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/ChildActivation.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "windows/CardTexts.h"
#include "windows/CardWindowParts.h"
#include "windows/Tfm_modifysk.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirn::cards {
namespace {

const QString Help = QStringLiteral(
    "1、卡标价：公司原则上规定的价格\n"
    "2、卡售价：卖卡时实际收到收银台的钱，晚上结帐时以该数据为结算参考。\n"
    "3、卡可用额：客户会员卡上储蓄的金额\n"
    "如何修改会员资料：卖卡成功后会自动创建以同该卡同号的会员编号，找到该编号然后修改会员资料");
const QString SalesNote = QStringLiteral(
    "选择已售卡单据，确定此卡售出后没有消费时，按删除按钮删除后的卡将不能使用。除非再重新售卡");
// Lists every sale with no filter; its column names match the grid columns and the SailCardID
// lookups below.
const QString SalesQuery = QStringLiteral(
    "SELECT SailCardID, SailCardManID, CardID, MemberName FROM CardSailer ORDER BY SailCardID");

} // namespace

Tfmsellcard::Tfmsellcard(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_sale(context)
    , m_number(parts::textBox(QStringLiteral("edticid"), 10, this))
    , m_type(new QComboBox(this))
    , m_listPrice(parts::moneyBox(QStringLiteral("kbj"), QStringLiteral("0"), this))
    , m_salePrice(parts::moneyBox(QStringLiteral("ksj"), QStringLiteral("0"), this))
    , m_usable(parts::moneyBox(QStringLiteral("kye"), QStringLiteral("0"), this))
    , m_owed(parts::moneyBox(QStringLiteral("kqk"), QStringLiteral("0"), this))
    , m_payType(new QComboBox(this))
    , m_manualNumber(parts::textBox(QStringLiteral("edtmanid"), 10, this))
    , m_sales(new DataGrid(this))
    , m_sell(parts::button(QStringLiteral("售卡"), QStringLiteral("SpeedButton1"), this))
    , m_close(parts::button(QStringLiteral("关闭"), QStringLiteral("SpeedButton2"), this))
    , m_remove(parts::button(QStringLiteral("删除已售卡"), QStringLiteral("SpeedButton5"), this))
    , m_correct(parts::button(QStringLiteral("修改售卡单据"), QStringLiteral("SpeedButton3"), this))
    , m_reprint(parts::button(QStringLiteral("重打票"), QStringLiteral("SpeedButton4"), this))
{
    setWindowTitle(QStringLiteral("卡销售"));
    resize(711, 452);
    // Three salesperson boxes named edtsailer1 to edtsailer3. Their list order is the order of the
    // captions below and of form.salespeople in sell.
    for (int i = 1; i <= 3; ++i)
        m_salespeople << new staff::EmployeeIdBox(context, QStringLiteral("edtsailer%1").arg(i), this);

    m_type->setObjectName(QStringLiteral("cmbctype"));
    // Editable without insertion: a typed name stays only in the edit text, which is what sell
    // reads through currentText, while activate rebuilds the list itself.
    m_type->setEditable(true);
    m_type->setInsertPolicy(QComboBox::NoInsert);
    m_payType->setObjectName(QStringLiteral("cmbpaytype"));
    m_payType->addItems({QStringLiteral("现金"), QStringLiteral("银联")});
    // No pay type is selected at first, so currentText stays empty until one is picked. clearForm
    // does not reset it, so the choice carries over to the next sale.
    m_payType->setCurrentIndex(-1);

    auto *card = new QGroupBox(QStringLiteral("卡信息："), this);
    auto *form = new QGridLayout;
    const QList<QLabel *> required{
        parts::addRow(form, QStringLiteral("卡    号："), m_number),
        parts::addRow(form, QStringLiteral("卡 类 型："), m_type),
        parts::addRow(form, QStringLiteral("卡 标 价："), m_listPrice),
        parts::addRow(form, QStringLiteral("卡 售 价："), m_salePrice),
        parts::addRow(form, QStringLiteral("卡可用额："), m_usable),
    };
    parts::addRow(form, QStringLiteral("卡 欠 款："), m_owed);
    QLabel *payTypeLabel = parts::addRow(form, QStringLiteral("支付方式："), m_payType);
    parts::addRow(form, QStringLiteral("手工单号："), m_manualNumber);
    const QStringList salespersonCaptions{QStringLiteral("销售员一："), QStringLiteral("销售员二："), QStringLiteral("销售员三：")};
    for (int i = 0; i < m_salespeople.size(); ++i)
        parts::addRow(form, salespersonCaptions.at(i), m_salespeople.at(i));
    // The items that may not be left empty are red.
    for (QLabel *label : required + QList<QLabel *>{payTypeLabel})
        label->setStyleSheet(QStringLiteral("color: red"));
    auto *note = new QLabel(QStringLiteral("※注：红色项目内容不能为空"), card);
    note->setStyleSheet(QStringLiteral("color: red"));
    auto *help = new QLabel(Help, card);
    help->setWordWrap(true);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->addLayout(form);
    cardLayout->addWidget(note);
    cardLayout->addWidget(help);
    cardLayout->addStretch(1);

    m_sales->setObjectName(QStringLiteral("DBGridEh1"));
    m_sales->setColumns({
        GridColumn(QStringLiteral("SailCardID"), QStringLiteral("卡销售|自动编号")),
        GridColumn(QStringLiteral("SailCardManID"), QStringLiteral("卡销售|原单据号")),
        GridColumn(QStringLiteral("CardID"), QStringLiteral("卡销售|卡号")),
        GridColumn(QStringLiteral("MemberName"), QStringLiteral("卡销售|会员姓名")),
    });
    m_sales->setPrompter(&context.prompter());
    auto *salesGroup = new QGroupBox(QStringLiteral("销售信息："), this);
    auto *salesLayout = new QVBoxLayout(salesGroup);
    salesLayout->addWidget(m_sales, 1);
    auto *salesNote = new QLabel(SalesNote, salesGroup);
    salesNote->setWordWrap(true);
    salesLayout->addWidget(salesNote);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_sell, m_remove, m_correct, m_reprint, m_close})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *body = new QHBoxLayout;
    body->addWidget(card);
    body->addWidget(salesGroup, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    setTabOrder(m_number, m_type);
    setTabOrder(m_type, m_listPrice);
    setTabOrder(m_listPrice, m_salePrice);
    setTabOrder(m_salePrice, m_usable);
    setTabOrder(m_usable, m_owed);
    setTabOrder(m_owed, m_payType);
    setTabOrder(m_payType, m_manualNumber);
    QWidget *previous = m_manualNumber;
    // The card number is left out of the Enter chain because its own Enter runs checkNumber. Enter
    // then follows the same order as Tab, ending with the three salesperson edits.
    QList<QWidget *> enterMoves{m_type, m_listPrice, m_salePrice, m_usable, m_owed, m_payType, m_manualNumber};
    for (staff::EmployeeIdBox *box : std::as_const(m_salespeople)) {
        setTabOrder(previous, box->edit());
        previous = box->edit();
        enterMoves << box->edit();
    }
    EnterMovesFocus::install(this, enterMoves);

    connect(m_number, &QLineEdit::returnPressed, this, &Tfmsellcard::checkNumber);
    connect(m_sell, &QPushButton::clicked, this, &Tfmsellcard::sell);
    connect(m_remove, &QPushButton::clicked, this, &Tfmsellcard::removeSale);
    connect(m_correct, &QPushButton::clicked, this, &Tfmsellcard::correctSale);
    connect(m_reprint, &QPushButton::clicked, this, &Tfmsellcard::reprint);
    connect(m_close, &QPushButton::clicked, this, [this] { parts::closeChildWindow(this); });
    // activate runs on every activation signal, so the card-type list is refreshed each time the
    // window comes forward.
    connect(new ChildActivation(this), &ChildActivation::activated, this, &Tfmsellcard::activate);

    // The grid is filled once here. Later reloads follow each change of sales, or happen in
    // activate when an earlier load left no result.
    showSales();
}

void Tfmsellcard::activate()
{
    // The typed text is saved because clear wipes it. setCurrentIndex(-1) followed by setEditText
    // then restores it without selecting any listed type; a half-typed name survives the reload.
    const QString typed = m_type->currentText();
    m_type->clear();
    m_type->addItems(m_sale.cardTypeNames());
    m_type->setCurrentIndex(-1);
    m_type->setEditText(typed);
    if (!m_sales->hasResult())
        showSales();
}

void Tfmsellcard::checkNumber()
{
    // A free number moves focus on to the next field, the type box in the tab order. Otherwise
    // focus stays and the text is selected, so the next keystrokes replace it.
    if (m_sale.numberIsFree(m_number->text())) {
        focusNextChild();
        return;
    }
    m_number->setFocus();
    m_number->selectAll();
}

void Tfmsellcard::showSales(const QString &current)
{
    QString error;
    // On a failed query the error is shown and no row is chosen here.
    if (!m_sales->showQuery(m_context.database(), SalesQuery, {}, &error)) {
        m_context.prompter().error(texts::withReason(texts::queryFailed(), error));
        return;
    }
    // Without a wanted sale, the first row becomes current whenever the result has any rows.
    if (current.isEmpty()) {
        if (m_sales->rowCountOfResult(false) > 0)
            m_sales->setCurrentRow(0);
        return;
    }
    const int rows = m_sales->rowCountOfResult();
    // A linear search by SailCardID. When the wanted sale is not listed, no row is set here.
    for (int row = 0; row < rows; ++row) {
        if (m_sales->value(row, QStringLiteral("SailCardID")).toString() == current) {
            m_sales->setCurrentRow(row);
            return;
        }
    }
}

QString Tfmsellcard::currentSaleId() const
{
    const int row = m_sales->currentRow();
    // Row -1 means no current row. The empty id it turns into is what removeSale, correctSale and
    // reprint test for.
    return row < 0 ? QString() : m_sales->value(row, QStringLiteral("SailCardID")).toString();
}

void Tfmsellcard::clearForm()
{
    m_number->clear();
    m_type->setCurrentIndex(-1);
    m_type->setEditText(QString());
    m_manualNumber->clear();
    // Amounts go back to the text "0" they were created with, not to empty.
    for (QLineEdit *amount : {m_listPrice, m_salePrice, m_usable, m_owed})
        amount->setText(QStringLiteral("0"));
    for (staff::EmployeeIdBox *box : std::as_const(m_salespeople))
        box->clear();
}

// Every field, including the amounts, is passed as raw text. An empty result from CardSale leaves
// the form exactly as typed.
void Tfmsellcard::sell()
{
    SaleForm form;
    form.cardNumber = m_number->text();
    form.typeName = m_type->currentText();
    form.listPrice = m_listPrice->text();
    form.salePrice = m_salePrice->text();
    form.usableAmount = m_usable->text();
    form.owed = m_owed->text();
    form.payType = m_payType->currentText();
    form.manualNumber = m_manualNumber->text();
    for (const staff::EmployeeIdBox *box : std::as_const(m_salespeople))
        form.salespeople << box->employeeId();
    const std::optional<QString> saleId = m_sale.sell(form);
    if (!saleId)
        return;
    // The grid is reloaded first so the new sale becomes its current row; then the form is cleared
    // and the receipt is printed for that id.
    showSales(*saleId);
    clearForm();
    m_sale.printReceipt(*saleId);
}

void Tfmsellcard::removeSale()
{
    const QString saleId = currentSaleId();
    if (saleId.isEmpty())
        return;
    // After a removal the grid is reloaded without a wanted row, so the first sale becomes
    // current.
    if (m_sale.removeSale(saleId))
        showSales();
}

void Tfmsellcard::correctSale()
{
    const QString saleId = currentSaleId();
    if (saleId.isEmpty())
        return;
    // When CardSale gives no record to correct, no dialog opens.
    const std::optional<SaleRecord> sale = m_sale.saleForCorrection(saleId);
    if (!sale)
        return;
    // The dialog runs modally with the same CardSale and the loaded record. Only an accepted
    // dialog reloads the grid, kept on the same sale.
    Tfm_modifysk dialog(m_sale, *sale, this);
    if (dialog.exec() == QDialog::Accepted)
        showSales(saleId);
}

void Tfmsellcard::reprint()
{
    const QString saleId = currentSaleId();
    // Reprinting reads nothing from the form, only the current sale id.
    if (!saleId.isEmpty())
        m_sale.printReceipt(saleId);
}

} // namespace kirn::cards
