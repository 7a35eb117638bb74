/*
 * Lets the cashier pick one service from the database without writing anything. The constructor
 * lays out a tree of service types from ServerClass beside a read-only grid, then fills the types.
 * Each change of the current type reruns the grid's query on Server for that type id. Confirming,
 * by button or by double-click on a row, copies the current grid row into m_picked and accepts.
 * pick runs the dialog modally and returns m_picked only when it was accepted.
 */
#include "Tfmbf_ser.h"

#include "app/AppContext.h"
#include "db/Database.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kirn::frontdesk {
namespace {

// Each tree item keeps its bare SerTypeID under this role, apart from the shown text "【id】name",
// so the service query gets the id alone.
constexpr int TypeIdRole = Qt::UserRole;

const QString OpenFailed = QStringLiteral("数据打开出错!");

// The ServerID footer carries the label and the ServerName footer the row count. SerTypeID is
// queried but given no column; confirm still reads it from the row.
QList<GridColumn> serviceColumns()
{
    return {
        GridColumn(QStringLiteral("ServerID"), QStringLiteral("服务|编号"))
            .withFooterText(QStringLiteral("记录数")),
        GridColumn(QStringLiteral("ServerName"), QStringLiteral("服务|名称")).withFooterCount(),
        GridColumn(QStringLiteral("ServerPrice"), QStringLiteral("服务|价格")).asMoney(),
        GridColumn(QStringLiteral("tejia"), QStringLiteral("是否特价")),
    };
}

} // namespace

Tfmbf_ser::Tfmbf_ser(AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_types(new QTreeWidget(this))
    , m_services(new DataGrid(this))
    , m_confirm(new QPushButton(QStringLiteral("确定"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("Tfmbf_ser"));
    setWindowTitle(QStringLiteral("服务信息"));
    m_types->setObjectName(QStringLiteral("TreeView1"));
    m_types->setHeaderHidden(true);
    m_types->setRootIsDecorated(false);
    m_services->setObjectName(QStringLiteral("DBGridEh1"));
    m_services->setColumns(serviceColumns());
    m_services->setReadOnly(true);
    m_services->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_services->setSelectionMode(QAbstractItemView::SingleSelection);
    m_services->setPrompter(&context.prompter());
    m_confirm->setObjectName(QStringLiteral("BitBtn1"));
    m_close->setObjectName(QStringLiteral("BitBtn2"));

    auto *lists = new QHBoxLayout;
    lists->addWidget(m_types, 1);
    lists->addWidget(m_services, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    resize(640, 420);

    // Connected before loadTypes runs, so making the first type current there already fills the
    // grid.
    connect(m_types, &QTreeWidget::currentItemChanged, this, &Tfmbf_ser::showServicesOfCurrentType);
    // A double-click on a row confirms it just as the button does.
    connect(m_services, &QAbstractItemView::doubleClicked, this, &Tfmbf_ser::confirm);
    connect(m_confirm, &QPushButton::clicked, this, &Tfmbf_ser::confirm);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    loadTypes();
}

std::optional<PickedService> Tfmbf_ser::pick(AppContext &context, QWidget *parent)
{
    Tfmbf_ser picker(context, parent);
    // Any end other than accept yields nothing: the close button, Esc, or confirm with no row.
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.pickedService();
}

void Tfmbf_ser::loadTypes()
{
    QSqlQuery q(m_context.database());
    // If the types cannot be read, the tree stays empty and the grid is never queried.
    if (!q.exec(QStringLiteral("SELECT SerTypeID, SerTypeName FROM ServerClass ORDER BY SerTypeID"))) {
        m_context.prompter().error(OpenFailed + QLatin1Char('\n') + q.lastError().text());
        return;
    }
    while (q.next()) {
        const QString id = q.value(0).toString();
        auto *item = new QTreeWidgetItem(m_types);
        item->setText(0, QStringLiteral("【") + id + QStringLiteral("】") + q.value(1).toString());
        item->setData(0, TypeIdRole, id);
    }
    // With types, making the first one current fires currentItemChanged, which fills the grid.
    // With none, the query is run directly with an empty id, so the grid shows its columns and no
    // rows.
    if (m_types->topLevelItemCount() > 0)
        m_types->setCurrentItem(m_types->topLevelItem(0));
    else
        showServicesOfCurrentType();
}

void Tfmbf_ser::showServicesOfCurrentType()
{
    const QTreeWidgetItem *item = m_types->currentItem();
    // No type selected lists no service; a type id never matches the empty text.
    const QString typeId = item ? item->data(0, TypeIdRole).toString() : QString();
    QString error;
    if (!m_services->showQuery(m_context.database(),
                               QStringLiteral("SELECT SerTypeID, ServerID, ServerName, ServerPrice, tejia"
                                              " FROM Server WHERE SerTypeID = ? ORDER BY SerTypeID, ServerID"),
                               {typeId}, &error)) {
        m_context.prompter().error(OpenFailed + QLatin1Char('\n') + error);
        return;
    }
    // All rows are fetched before counting, so the first row is made current only when the type
    // has services.
    m_services->fetchAll();
    if (m_services->rowCountOfResult() > 0)
        m_services->setCurrentRow(0);
}

void Tfmbf_ser::confirm()
{
    // For example, a type with no services leaves the current row at -1, so confirm closes without
    // a pick.
    const int row = m_services->currentRow();
    if (row < 0 || row >= m_services->rowCountOfResult()) {
        // Nothing listed, nothing to hand back: close without a pick.
        m_picked.reset();
        reject();
        return;
    }
    PickedService service;
    service.serverId = m_services->value(row, QStringLiteral("ServerID")).toString();
    service.serverName = m_services->value(row, QStringLiteral("ServerName")).toString();
    // The price column is read as a double and turned into Money as yuan.
    service.listPrice = Money::fromYuan(m_services->value(row, QStringLiteral("ServerPrice")).toDouble());
    service.serTypeId = m_services->value(row, QStringLiteral("SerTypeID")).toString();
    service.specialPrice = db::boolValue(m_services->value(row, QStringLiteral("tejia"))) != 0;
    // Set before accept, so pick can read it once exec returns.
    m_picked = service;
    accept();
}

} // namespace kirn::frontdesk
