/*
 * A Qt window for entering either stock-in or staff-use documents; which one is fixed by the Form
 * passed to the constructor. Typed lines collect in m_draft, and showLines mirrors them into
 * m_lineModel. save turns the draft into a StockDocument and hands it to StockBook. For staff use,
 * prompts::confirmBelowZero first gets the Refuse outcome and can retry with another BelowZero.
 * The lower grid lists this window's kind of documents from recent days. It is refreshed on
 * ChildActivation's activated signal and after each successful save or reversal, and
 * reverseSelected takes back its selected document.
 */
#include "windows/StockDocumentWindow.h"

#include "app/AppContext.h"
#include "picker/EmployeeIdBox.h"
#include "picker/Tfmbf_goods.h"
#include "windows/StockPrompts.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/ChildActivation.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kirn::goods {
namespace {

// The documents listed below the form go back this many days.
constexpr int DaysListed = 92;

// Creates a push button owned by `parent`, with the given caption and object name.
QPushButton *button(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    return b;
}

} // namespace

StockDocumentWindow::StockDocumentWindow(AppContext &context, Form form, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_form(form)
    , m_draft(context.database())
    , m_lineModel(new QStandardItemModel(0, 6, this))
    , m_lines(new DataGrid(this))
    , m_total(new QLabel(this))
    , m_documents(new DataGrid(this))
{
    // The form decides the title, the column captions, and which header editors buildHeader and
    // buildLineEntry create.
    const bool stockIn = form == Form::StockIn;
    setWindowTitle(stockIn ? QStringLiteral("产品进货") : QStringLiteral("产品领用"));
    resize(860, 620);

    // The header labels are the same keys the grid columns below use. They follow the order in
    // which showLines fills each row's six items.
    m_lineModel->setHorizontalHeaderLabels({QStringLiteral("GoodsID"), QStringLiteral("GoodsName"), QStringLiteral("GoodsUnit"),
                                            QStringLiteral("Quantity"), QStringLiteral("UnitCost"), QStringLiteral("Amount")});
    m_lines->setObjectName(QStringLiteral("gridlines"));
    m_lines->setColumns({GridColumn(QStringLiteral("GoodsID"), QStringLiteral("产品编号")).withFooterText(QStringLiteral("合计：")),
                         GridColumn(QStringLiteral("GoodsName"), QStringLiteral("产品名称")),
                         GridColumn(QStringLiteral("GoodsUnit"), QStringLiteral("单位")),
                         GridColumn(QStringLiteral("Quantity"), QStringLiteral("数量")).withFooterSum(),
                         GridColumn(QStringLiteral("UnitCost"), stockIn ? QStringLiteral("进价") : QStringLiteral("成本价")).asMoney(),
                         GridColumn(QStringLiteral("Amount"), QStringLiteral("金额")).asMoney().withFooterSum()});
    m_lines->setSourceModel(m_lineModel);
    m_lines->setRowsShownHint(6);
    m_total->setObjectName(QStringLiteral("lbtotal"));

    m_documents->setObjectName(QStringLiteral("griddocuments"));
    // The column keys match the column aliases of the query in refreshDocuments.
    m_documents->setColumns(
        {GridColumn(QStringLiteral("docid"), QStringLiteral("单据号")).withFooterText(QStringLiteral("单据数")),
         GridColumn(QStringLiteral("movedate"), QStringLiteral("日期")).withFooterCount(),
         stockIn ? GridColumn(QStringLiteral("party"), QStringLiteral("供货商")) : GridColumn(QStringLiteral("party"), QStringLiteral("领用员工")),
         GridColumn(QStringLiteral("lines"), QStringLiteral("品种数")),
         GridColumn(QStringLiteral("quantity"), QStringLiteral("数量")),
         GridColumn(QStringLiteral("amount"), QStringLiteral("金额")).asMoney(),
         GridColumn(QStringLiteral("reversed"), QStringLiteral("冲销原单")),
         GridColumn(QStringLiteral("memo"), QStringLiteral("备注"))});
    m_documents->setRowsShownHint(8);
    m_documents->setPrompter(&context.prompter());

    QPushButton *save = button(QStringLiteral("保存单据"), QStringLiteral("btnsave"), this);
    QPushButton *removeLine = button(QStringLiteral("删除明细"), QStringLiteral("btndelline"), this);
    QPushButton *reverse = button(QStringLiteral("冲销单据"), QStringLiteral("btnreverse"), this);
    QPushButton *close = button(QStringLiteral("退出"), QStringLiteral("btnclose"), this);
    connect(save, &QPushButton::clicked, this, &StockDocumentWindow::save);
    connect(removeLine, &QPushButton::clicked, this, &StockDocumentWindow::removeLine);
    connect(reverse, &QPushButton::clicked, this, &StockDocumentWindow::reverseSelected);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *actions = new QHBoxLayout;
    actions->addWidget(m_total);
    actions->addStretch();
    actions->addWidget(removeLine);
    actions->addWidget(save);
    auto *documentActions = new QHBoxLayout;
    documentActions->addWidget(new QLabel(QStringLiteral("近三个月的单据（冲销：选中单据后单击『冲销单据』）"), this));
    documentActions->addStretch();
    documentActions->addWidget(reverse);
    documentActions->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());
    layout->addWidget(buildLineEntry());
    layout->addWidget(m_lines, 2);
    layout->addLayout(actions);
    layout->addLayout(documentActions);
    layout->addWidget(m_documents, 3);

    // Shows the empty draft and its zero footer. The document list is filled only by
    // refreshDocuments.
    showLines();
    // Document list refreshes happen through ChildActivation's activated signal rather than here
    // in the constructor.
    connect(new ChildActivation(this), &ChildActivation::activated, this, &StockDocumentWindow::refreshDocuments);
}

QWidget *StockDocumentWindow::buildHeader()
{
    auto *header = new QWidget(this);
    auto *form = new QFormLayout(header);
    // The date starts as today's text from the context clock. The operator may change it, and
    // StockBook checks it on save.
    m_date = new QLineEdit(m_context.clock().todayText(), header);
    m_date->setObjectName(QStringLiteral("edtdate"));
    m_date->setValidator(new GbkWidthValidator(10, m_date));
    m_date->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    form->addRow(m_form == Form::StockIn ? QStringLiteral("进货日期：") : QStringLiteral("领用日期："), m_date);
    // Only one of m_supplier and m_employee is created. save reads each only in its own form.
    if (m_form == Form::StockIn) {
        m_supplier = new QLineEdit(header);
        m_supplier->setObjectName(QStringLiteral("edtsupplier"));
        m_supplier->setValidator(new GbkWidthValidator(40, m_supplier));
        form->addRow(QStringLiteral("供 货 商："), m_supplier);
    } else {
        m_employee = new staff::EmployeeIdBox(m_context, QStringLiteral("edtemployee"), header);
        form->addRow(QStringLiteral("领用员工："), m_employee);
    }
    m_memo = new QLineEdit(header);
    m_memo->setObjectName(QStringLiteral("edtmemo"));
    m_memo->setValidator(new GbkWidthValidator(50, m_memo));
    form->addRow(QStringLiteral("备    注："), m_memo);
    return header;
}

QWidget *StockDocumentWindow::buildLineEntry()
{
    auto *entry = new QWidget(this);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    // Goods id or barcode, passed untrimmed to m_draft.add.
    m_goods = new QLineEdit(entry);
    m_goods->setObjectName(QStringLiteral("edtgoods"));
    m_goods->setValidator(new GbkWidthValidator(20, m_goods));
    m_goods->setPlaceholderText(QStringLiteral("编号或条码"));
    m_quantity = new NumberEdit(NumberEdit::Kind::Integer, entry);
    m_quantity->setObjectName(QStringLiteral("edtquantity"));
    // The box allows 1 to 999999, and it is reset to 1 after each added line.
    m_quantity->setRange(1, 999999);
    m_quantity->setText(QStringLiteral("1"));
    row->addWidget(new QLabel(QStringLiteral("产品："), entry));
    row->addWidget(m_goods, 2);
    row->addWidget(new QLabel(QStringLiteral("数量："), entry));
    row->addWidget(m_quantity, 1);
    // The cost box exists only in stock-in. In staff use m_cost stays unset, and addLine passes no
    // cost.
    if (m_form == Form::StockIn) {
        m_cost = new QDoubleSpinBox(entry);
        m_cost->setObjectName(QStringLiteral("edtcost"));
        m_cost->setPrefix(QStringLiteral("￥"));
        m_cost->setDecimals(2);
        m_cost->setRange(0, 999999.99);
        m_cost->setButtonSymbols(QAbstractSpinBox::NoButtons);
        row->addWidget(new QLabel(QStringLiteral("进价："), entry));
        row->addWidget(m_cost, 1);
    }
    m_goods->installEventFilter(this);
    QPushButton *add = button(QStringLiteral("加入明细"), QStringLiteral("btnaddline"), entry);
    row->addWidget(add);
    connect(add, &QPushButton::clicked, this, &StockDocumentWindow::addLine);
    // A barcode scanner types the code and Enter.
    connect(m_goods, &QLineEdit::returnPressed, this, [this] {
        // Enter adds a line only in the staff-use form and only when some text was typed. In
        // stock-in, lines are added through the button.
        if (m_form == Form::StaffUse && !m_goods->text().trimmed().isEmpty())
            addLine();
    });
    return entry;
}

bool StockDocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only the picker key on the goods box is handled here; every other event goes to the base
    // class.
    if (watched == m_goods && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Tfmbf_goods::PickerKey) {
        // The picker starts from the typed text. When a goods is picked, its id replaces the text
        // and focus moves to the quantity.
        if (const auto picked = Tfmbf_goods::pick(m_context, m_goods->text(), this)) {
            m_goods->setText(picked->id);
            m_quantity->setFocus();
            m_quantity->selectAll();
        }
        // The key is consumed even when nothing was picked, so it never reaches the line edit.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void StockDocumentWindow::addLine()
{
    // An empty quantity becomes 0, which m_draft.add is left to judge.
    const std::int64_t quantity = m_quantity->number().isNull() ? 0 : m_quantity->number().toLongLong();
    std::optional<Money> cost;
    if (m_cost)
        cost = Money::fromYuan(m_cost->value());
    // m_draft.add checks the line and gives a message when it refuses it. On refusal the typed
    // values stay so they can be corrected.
    const QString problem = m_draft.add(m_goods->text(), quantity, cost);
    if (!problem.isEmpty()) {
        m_context.prompter().warn(problem);
        m_goods->setFocus();
        return;
    }
    m_goods->clear();
    m_quantity->setText(QStringLiteral("1"));
    showLines();
    m_goods->setFocus();
}

void StockDocumentWindow::removeLine()
{
    // The grid's current row is used as the draft index.
    const int row = m_lines->currentRow();
    if (row < 0) {
        m_context.prompter().warn(QStringLiteral("请先选中要删除的明细"));
        return;
    }
    m_draft.remove(row);
    showLines();
}

void StockDocumentWindow::showLines()
{
    // Rebuilds every row from the draft rather than patching single rows, so the grid always
    // matches m_draft after add or remove.
    m_lineModel->setRowCount(0);
    for (const DraftLine &line : m_draft.lines()) {
        QList<QStandardItem *> items;
        for (const QVariant &value : {QVariant(line.goodsId), QVariant(line.name), QVariant(line.unit),
                                      QVariant(qlonglong(line.quantity)), QVariant(line.unitCost.toYuan()),
                                      QVariant(line.amount().toYuan())}) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            items << item;
        }
        m_lineModel->appendRow(items);
    }
    // The footer sums and the total label are recomputed from the rebuilt rows and the draft.
    m_lines->refreshFooter();
    m_total->setText(QStringLiteral("共 %1 种，金额 %2").arg(m_draft.lines().size()).arg(m_draft.total().toDisplayText()));
}

void StockDocumentWindow::save()
{
    // An empty draft is stopped here, before StockBook is called.
    if (m_draft.isEmpty()) {
        m_context.prompter().warn(QStringLiteral("请输入产品明细"));
        m_goods->setFocus();
        return;
    }
    StockDocument document;
    document.date = m_date->text().trimmed();
    document.memo = m_memo->text();
    document.lines = m_draft.stockLines();
    const StockBook book(m_context);
    StockOutcome outcome;
    if (m_form == Form::StockIn) {
        document.supplier = m_supplier->text();
        outcome = book.stockIn(document);
    } else {
        document.employeeId = m_employee->employeeId();
        // confirmBelowZero gets the outcome of a first try with Refuse, plus a lambda that runs
        // staffUse again with the chosen BelowZero.
        outcome = prompts::confirmBelowZero(m_context.prompter(), book.staffUse(document), QStringLiteral("出库"),
                                            [&](BelowZero belowZero) { return book.staffUse(document, belowZero); });
    }
    // When tellOutcome returns false, the draft and header stay for correction. On success, only
    // the lines and memo are cleared, while date and supplier or employee remain.
    if (!prompts::tellOutcome(m_context.prompter(), outcome, QStringLiteral("单据已保存，单据号：%1")))
        return;
    m_draft.clear();
    m_memo->clear();
    showLines();
    refreshDocuments();
}

void StockDocumentWindow::reverseSelected()
{
    const int row = m_documents->currentRow();
    if (row < 0) {
        m_context.prompter().warn(QStringLiteral("请先选中要冲销的单据"));
        return;
    }
    // The document number comes from the "docid" column of the selected row.
    const QString documentId = m_documents->value(row, QStringLiteral("docid")).toString();
    if (!m_context.prompter().confirmDestructive(Prompter::applicationTitle(),
                                                 QStringLiteral("确定冲销单据 %1 吗？").arg(documentId)))
        return;
    const StockBook book(m_context);
    // A reversal is always dated today, whatever date the header shows.
    const QString today = m_context.clock().todayText();
    const QString memo = QStringLiteral("冲销 %1").arg(documentId);
    // The same retry as in save: a shortage can be allowed by re-running reverse with the chosen
    // BelowZero.
    const StockOutcome outcome = prompts::confirmBelowZero(
        m_context.prompter(), book.reverse(documentId, today, memo), QStringLiteral("出库"),
        [&](BelowZero belowZero) { return book.reverse(documentId, today, memo, belowZero); });
    if (prompts::tellOutcome(m_context.prompter(), outcome, QStringLiteral("单据已冲销，冲销单据号：%1")))
        refreshDocuments();
}

void StockDocumentWindow::refreshDocuments()
{
    // Lists only this window's kind. Reversal documents keep their original kind, so they appear
    // here too, with their "reversed" column filled.
    const QString kind = moveKindCode(m_form == Form::StockIn ? MoveKind::StockIn : MoveKind::StaffUse);
    // Staff use shows the employee's name, falling back to the stored id when no Employee row
    // matches.
    const QString party = m_form == Form::StockIn ? QStringLiteral("m.SupplierName")
                                                  : QStringLiteral("IFNULL(e.EmployeeName, m.EmployeeID)");
    QString error;
    // `party` is one of the two fixed texts above; the values are bound.
    if (!m_documents->showQuery(
            m_context.database(),
            QStringLiteral("SELECT m.MoveDocID AS docid, m.MoveDate AS movedate, %1 AS party, count(*) AS lines,"
                           " sum(m.MoveQuantity) AS quantity, sum(m.MoveMoney) AS amount,"
                           " max(m.ReversedDocID) AS reversed, max(m.MoveMemo) AS memo"
                           " FROM GoodsMove m LEFT JOIN Employee e ON e.EmployeeID = m.EmployeeID"
                           " WHERE m.MoveKind = ? AND m.MoveDate >= ?"
                           " GROUP BY m.MoveDocID, m.MoveDate, %1 ORDER BY m.MoveDocID DESC")
                .arg(party),
            {kind, Clock::dateText(m_context.clock().today().addDays(-DaysListed))}, &error))
        m_context.prompter().error(QStringLiteral("数据库查询出错！\n") + error);
}

} // namespace kirn::goods
