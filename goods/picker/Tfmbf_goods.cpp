/*
 * Runs the goods picker dialog: each change of the find box reruns the catalogue search and
 * rebuilds the grid, while the box keeps focus. The record list is rebuilt together with the
 * grid's rows, so a grid row index is an index into that list. Enter is routed by hand: in the box
 * it tries an exact code or barcode match, and in the list it confirms the current row; the
 * buttons never take it. Confirming stores the chosen record and accepts the dialog, and the
 * static pick reads that record back after the modal loop ends.
 */
#include "picker/Tfmbf_goods.h"

#include "app/AppContext.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kirn::goods {

Tfmbf_goods::Tfmbf_goods(AppContext &context, const QString &typed, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_find(new QLineEdit(typed.trimmed(), this))
    , m_goods(new DataGrid(this))
    , m_confirm(new QPushButton(QStringLiteral("确定"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("Tfmbf_goods"));
    setWindowTitle(QStringLiteral("产品信息"));
    m_find->setObjectName(QStringLiteral("edtfind"));
    m_find->setValidator(new GbkWidthValidator(40, m_find));
    m_find->setPlaceholderText(QStringLiteral("编号、条码或名称"));
    m_goods->setObjectName(QStringLiteral("DBGridEh1"));
    m_goods->setReadOnly(true);
    m_goods->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_goods->setSelectionMode(QAbstractItemView::SingleSelection);
    m_goods->setPrompter(&context.prompter());
    m_confirm->setObjectName(QStringLiteral("BitBtn1"));
    m_close->setObjectName(QStringLiteral("BitBtn2"));
    // Enter is the box's and the list's own (see below), never a button's.
    m_confirm->setAutoDefault(false);
    m_close->setAutoDefault(false);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("查找："), this));
    findRow->addWidget(m_find, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(m_goods, 1);
    layout->addLayout(buttons);
    resize(520, 380);

    // Every keystroke reloads, so the grid always shows the matches of the current text; the load
    // at the end of the constructor covers the text passed in.
    connect(m_find, &QLineEdit::textChanged, this, &Tfmbf_goods::load);
    m_find->installEventFilter(this);
    connect(m_goods, &QAbstractItemView::doubleClicked, this, &Tfmbf_goods::confirm);
    connect(m_confirm, &QPushButton::clicked, this, &Tfmbf_goods::confirm);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    load();
    m_find->setFocus();
}

std::optional<GoodsRecord> Tfmbf_goods::pick(AppContext &context, const QString &typed, QWidget *parent)
{
    Tfmbf_goods picker(context, typed, parent);
    // Closing, Escape, and confirming with no valid row all end in rejection, which yields nothing
    // here.
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.picked();
}

void Tfmbf_goods::load()
{
    QString error;
    const auto found = GoodsCatalog(m_context.database()).search(m_find->text(), &error);
    // On a failed search the previous list and grid are left as they were, so rows and records
    // still match.
    if (!found) {
        m_context.prompter().error(QStringLiteral("数据打开出错!\n") + error);
        return;
    }
    m_listed = *found;
    auto *model = new QStandardItemModel(int(m_listed.size()), 5, this);
    model->setHorizontalHeaderLabels({QStringLiteral("GoodsID"), QStringLiteral("GoodsName"), QStringLiteral("GoodsUnit"),
                                      QStringLiteral("GoodsPrice"), QStringLiteral("Stock")});
    for (int row = 0; row < m_listed.size(); ++row) {
        const GoodsRecord &g = m_listed.at(row);
        const QVariant values[] = {g.id, g.name, g.unit, g.price.toYuan(), qlonglong(g.stock)};
        for (int column = 0; column < 5; ++column) {
            auto *item = new QStandardItem;
            item->setData(values[column], Qt::DisplayRole);
            model->setItem(row, column, item);
        }
    }
    // The old model is released only after the grid has switched to the new one, and deleteLater
    // keeps it alive until control returns to the event loop.
    QAbstractItemModel *previous = m_goods->sourceModel();
    m_goods->setSourceModel(model);
    m_goods->setColumns({GridColumn(QStringLiteral("GoodsID"), QStringLiteral("编号")).withFooterText(QStringLiteral("种数")),
                         GridColumn(QStringLiteral("GoodsName"), QStringLiteral("名称")).withFooterCount(),
                         GridColumn(QStringLiteral("GoodsUnit"), QStringLiteral("单位")),
                         GridColumn(QStringLiteral("GoodsPrice"), QStringLiteral("售价")).asMoney(),
                         GridColumn(QStringLiteral("Stock"), QStringLiteral("库存"))});
    if (previous && previous != model)
        previous->deleteLater();
    if (!m_listed.isEmpty())
        m_goods->setCurrentRow(0);
}

void Tfmbf_goods::takeTyped()
{
    const QString typed = m_find->text().trimmed();
    for (int row = 0; row < m_listed.size(); ++row) {
        const GoodsRecord &g = m_listed.at(row);
        // An exact code or barcode match wins over list order: with "1002" typed and goods 1001
        // and 1002 listed, the second row is chosen and confirmed. An empty text never matches.
        if (!typed.isEmpty() && (g.id == typed || g.barcode == typed)) {
            m_goods->setCurrentRow(row);
            confirm();
            return;
        }
    }
    // With no exact match, a single listed goods is taken as it stands, for example when a name
    // fragment finds only one goods.
    if (m_listed.size() == 1) {
        confirm();
        return;
    }
    m_goods->setFocus();
}

namespace {

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Enter in the box takes what was typed.
bool Tfmbf_goods::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_find && isEnter(event)) {
        takeTyped();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Enter in the list confirms the current goods, as a double-click does.
void Tfmbf_goods::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfmbf_goods::confirm()
{
    const int row = m_goods->currentRow();
    // With an empty list the current row is -1; that is treated as the operator giving up, not as
    // an error.
    if (row < 0 || row >= m_listed.size()) {
        m_picked.reset();
        reject();
        return;
    }
    m_picked = m_listed.at(row);
    accept();
}

} // namespace kirn::goods
