/*
 * Shows the goods from GoodsCatalog with their stock in a grid and turns operator input into stock
 * documents through StockBook. refresh keeps m_goods and the model rows in the same order, and
 * saveCount and writeOff find the goods by row index, so both depend on that pairing.
 * ChildActivation calls refresh each time the window is activated. A saved count clears the typed
 * counts and reloads; a saved write-off clears the quantity and reloads.
 */
#include "windows/Tfm_goodsstock.h"

#include "app/AppContext.h"
#include "stock/StockBook.h"
#include "windows/StockPrompts.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/ChildActivation.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kirn::goods {
namespace {

// The order matches the header labels and the values refresh appends, so an enumerator is also a
// model column index. Counted is the only column without withReadOnly, and ColumnCount sizes the
// model.
enum Column { Id, Name, Type, Unit, Stock, Cost, Value, Reorder, Below, Counted, ColumnCount };

QPushButton *button(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    return b;
}

} // namespace

Tfm_goodsstock::Tfm_goodsstock(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new QStandardItemModel(0, ColumnCount, this))
    , m_grid(new DataGrid(this))
    , m_date(new QLineEdit(context.clock().todayText(), this))
    , m_quantity(new NumberEdit(NumberEdit::Kind::Integer, this))
    , m_memo(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("产品库存"));
    resize(900, 600);
    m_model->setHorizontalHeaderLabels({"GoodsID", "GoodsName", "GoodsTypeName", "GoodsUnit", "Stock", "GoodsCost",
                                        "StockValue", "GoodsReorder", "BelowReorder", "Counted"});
    m_grid->setObjectName(QStringLiteral("gridstock"));
    m_grid->setColumns(
        {GridColumn(QStringLiteral("GoodsID"), QStringLiteral("产品编号")).withFooterText(QStringLiteral("合计：")).withReadOnly(),
         GridColumn(QStringLiteral("GoodsName"), QStringLiteral("产品名称")).withFooterCount().withReadOnly(),
         GridColumn(QStringLiteral("GoodsTypeName"), QStringLiteral("类别")).withReadOnly(),
         GridColumn(QStringLiteral("GoodsUnit"), QStringLiteral("单位")).withReadOnly(),
         GridColumn(QStringLiteral("Stock"), QStringLiteral("库存")).withFooterSum().withReadOnly(),
         GridColumn(QStringLiteral("GoodsCost"), QStringLiteral("进价")).asMoney().withReadOnly(),
         GridColumn(QStringLiteral("StockValue"), QStringLiteral("库存金额")).asMoney().withFooterSum().withReadOnly(),
         GridColumn(QStringLiteral("GoodsReorder"), QStringLiteral("库存下限")).withReadOnly(),
         GridColumn(QStringLiteral("BelowReorder"), QStringLiteral("低于下限")).asCheckMark().withReadOnly(),
         GridColumn(QStringLiteral("Counted"), QStringLiteral("盘点数"))});
    m_grid->setSourceModel(m_model);
    // The grid as a whole must accept edits so that the Counted column can be typed into; every
    // other column is marked read-only above.
    m_grid->setReadOnly(false);
    // AnyKeyPressed lets the operator start typing a count straight into the selected cell without
    // double-clicking first.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setPrompter(&context.prompter());
    // The colouring is applied to every row whose BelowReorder value is true.
    m_grid->setRowColouring([](const GridRow &row) { return row.value(QStringLiteral("BelowReorder")).toBool(); });

    m_date->setObjectName(QStringLiteral("edtdate"));
    m_date->setValidator(new GbkWidthValidator(10, m_date));
    m_quantity->setObjectName(QStringLiteral("edtquantity"));
    // The quantity box only serves write-offs, so its lowest value is 1; counts are typed into the
    // grid instead.
    m_quantity->setRange(1, 999999);
    m_memo->setObjectName(QStringLiteral("edtmemo"));
    m_memo->setValidator(new GbkWidthValidator(50, m_memo));

    QPushButton *refreshButton = button(QStringLiteral("刷新"), QStringLiteral("btnrefresh"), this);
    QPushButton *count = button(QStringLiteral("盘点"), QStringLiteral("btncount"), this);
    QPushButton *off = button(QStringLiteral("报损"), QStringLiteral("btnwriteoff"), this);
    QPushButton *close = button(QStringLiteral("退出"), QStringLiteral("btnclose"), this);
    connect(refreshButton, &QPushButton::clicked, this, &Tfm_goodsstock::refresh);
    connect(count, &QPushButton::clicked, this, &Tfm_goodsstock::saveCount);
    connect(off, &QPushButton::clicked, this, &Tfm_goodsstock::writeOff);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("日期："), this));
    bar->addWidget(m_date);
    bar->addWidget(new QLabel(QStringLiteral("报损数量："), this));
    bar->addWidget(m_quantity);
    bar->addWidget(new QLabel(QStringLiteral("备注："), this));
    bar->addWidget(m_memo, 1);
    bar->addWidget(refreshButton);
    bar->addWidget(count);
    bar->addWidget(off);
    bar->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(new QLabel(QStringLiteral("盘点：在『盘点数』一栏输入清点的数量（不输入的产品不盘点），再单击『盘点』；"
                                                "报损：选中产品，输入报损数量，再单击『报损』。红色为低于库存下限的产品。"),
                                 this));
    layout->addWidget(m_grid, 1);

    connect(new ChildActivation(this), &ChildActivation::activated, this, &Tfm_goodsstock::refresh);
}

void Tfm_goodsstock::refresh()
{
    QString error;
    const auto goods = GoodsCatalog(m_context.database()).all(true, &error);
    // On a failed query the grid keeps its old rows and m_goods is left unchanged, so row indices
    // still match the goods.
    if (!goods) {
        m_context.prompter().error(QStringLiteral("数据库查询出错！\n") + error);
        return;
    }
    // Counts typed so far stay with their goods: the window is read again on every activation.
    QHash<QString, QVariant> typed;
    // The loop is bounded by both sizes because the model and m_goods are paired only after a
    // successful refresh. Counts are keyed by goods id, so they follow their goods when the
    // catalog order changes. A goods that has left the catalog loses its count.
    for (int row = 0; row < m_model->rowCount() && row < m_goods.size(); ++row)
        if (const QVariant v = m_model->item(row, Counted)->data(Qt::DisplayRole); !v.toString().isEmpty())
            typed.insert(m_goods[row].id, v);
    // m_goods is replaced before the rows are rebuilt, so that model row n shows m_goods[n].
    m_goods = *goods;
    m_model->setRowCount(0);
    // For a goods without a kept count, typed.value gives an invalid QVariant, which leaves its
    // Counted cell empty.
    for (const GoodsRecord &g : std::as_const(m_goods)) {
        QList<QStandardItem *> items;
        for (const QVariant &value :
             {QVariant(g.id), QVariant(g.name), QVariant(g.typeName), QVariant(g.unit), QVariant(qlonglong(g.stock)),
              QVariant(g.cost.toYuan()), QVariant(g.stockValue().toYuan()), QVariant(qlonglong(g.reorder)),
              QVariant(g.belowReorder()), typed.value(g.id)}) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            items << item;
        }
        m_model->appendRow(items);
    }
    // The footer sums of stock and value are recomputed from the new rows.
    m_grid->refreshFooter();
}

void Tfm_goodsstock::saveCount()
{
    StockDocument counted;
    counted.date = m_date->text().trimmed();
    counted.memo = m_memo->text();
    // Blank cells are skipped. The first entry that is not a whole number, or is negative, stops
    // the save with a warning naming that goods, so no partial document is written. For example, "
    // 0 " is trimmed and counted as 0, while "-3" and "2.5" are refused.
    for (int row = 0; row < m_model->rowCount() && row < m_goods.size(); ++row) {
        const QString typed = m_model->item(row, Counted)->data(Qt::DisplayRole).toString().trimmed();
        if (typed.isEmpty())
            continue;
        bool ok = false;
        const qlonglong quantity = typed.toLongLong(&ok);
        if (!ok || quantity < 0) {
            m_context.prompter().warn(QStringLiteral("产品 %1 的盘点数不正确，请输入不小于0的整数").arg(m_goods[row].id));
            return;
        }
        // Each line carries the counted quantity itself, with an empty Money as its cost.
        counted.lines << StockLine{m_goods[row].id, quantity, Money()};
    }
    if (counted.lines.isEmpty()) {
        m_context.prompter().warn(QStringLiteral("请在『盘点数』一栏输入清点的数量"));
        return;
    }
    // Unlike writeOff, a count goes through no below-zero confirmation.
    const StockOutcome outcome = StockBook(m_context).count(counted);
    // An empty documentId selects the text without %1, which tells the operator that the counts
    // matched the stock and nothing was adjusted. On a failure, tellOutcome shows its own message
    // instead of either text.
    prompts::tellOutcome(m_context.prompter(), outcome,
                         outcome.documentId.isEmpty() ? QStringLiteral("盘点数与库存一致，无需调整")
                                                      : QStringLiteral("盘点已保存，盘点单号：%1"));
    // The counts are cleared before the refresh. Otherwise refresh would carry them over into the
    // reloaded rows.
    if (outcome.done()) {
        clearCounts();
        refresh();
    }
}

void Tfm_goodsstock::clearCounts()
{
    // The cells are set to an invalid QVariant, which refresh and saveCount both read as blank.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->item(row, Counted)->setData(QVariant(), Qt::DisplayRole);
}

void Tfm_goodsstock::writeOff()
{
    const int row = m_grid->currentRow();
    // Both bounds are checked because the row is used to index m_goods.
    if (row < 0 || row >= m_goods.size()) {
        m_context.prompter().warn(QStringLiteral("请先选中要报损的产品"));
        return;
    }
    const QVariant quantity = m_quantity->number();
    // number() is null for an empty box. Together with the <= 0 test, this turns away an empty box
    // and a zero.
    if (quantity.isNull() || quantity.toLongLong() <= 0) {
        m_context.prompter().warn(QStringLiteral("请输入报损数量"));
        m_quantity->setFocus();
        return;
    }
    const GoodsRecord &goods = m_goods[row];
    if (!m_context.prompter().confirmDestructive(
            Prompter::applicationTitle(),
            QStringLiteral("确定报损 %1 %2%3 吗？").arg(goods.name).arg(quantity.toLongLong()).arg(goods.unit)))
        return;
    // Only the date and memo come from the window; the two empty strings fill the document's other
    // header fields. The single line has an empty Money cost.
    const StockDocument document{m_date->text().trimmed(), QString(), QString(), m_memo->text(),
                                 {StockLine{goods.id, quantity.toLongLong(), Money()}}};
    // The retry lambda captures book by reference, which holds because confirmBelowZero runs
    // within this call. The first writeOff passes no BelowZero argument; only a ShortOfStock
    // result leads to the prompt and to a second writeOff with BelowZero::Allow.
    const StockBook book(m_context);
    const StockOutcome outcome = prompts::confirmBelowZero(
        m_context.prompter(), book.writeOff(document), QStringLiteral("报损"),
        [&](BelowZero belowZero) { return book.writeOff(document, belowZero); });
    // Only the quantity is cleared, so the date and memo stay for the next write-off.
    if (prompts::tellOutcome(m_context.prompter(), outcome, QStringLiteral("报损已保存，报损单号：%1"))) {
        m_quantity->clear();
        refresh();
    }
}

} // namespace kirn::goods
