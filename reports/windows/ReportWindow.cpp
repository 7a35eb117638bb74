#include "windows/ReportWindow.h"

#include "app/AppContext.h"
#include "cardlayer/CardLayer.h"
#include "mainwindow/ChildWindowOptions.h"
#include "ui/recordwindow/ChildActivation.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "windows/BusyCursor.h"

#include <QDateEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace kirn::reports {

ReportWindow::ReportWindow(AppContext &context, const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setWindowTitle(caption);
    setOpensMaximised(this);
    connect(new ChildActivation(this), &ChildActivation::activated, this, [this] { onActivated(); });
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::closeWindow()
{
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
        subWindow->close();
    else
        close();
}

QDateEdit *ReportWindow::createDateEdit(const QString &objectName)
{
    auto *edit = new QDateEdit(today(), this);
    edit->setObjectName(objectName);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    EnterMovesFocus::install(this, edit);
    return edit;
}

QPushButton *ReportWindow::createButton(const QString &caption, const QString &objectName)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

DataGrid *ReportWindow::createGrid(const QString &objectName, const QList<GridColumn> &columns)
{
    auto *grid = new DataGrid(this);
    grid->setObjectName(objectName);
    grid->setColumns(columns);
    grid->setReadOnly(true);
    grid->setPrompter(&m_context.prompter());
    return grid;
}

QDate ReportWindow::today() const
{
    return m_context.clock().today();
}

bool ReportWindow::runQuery(DataGrid &grid, const ReportQuery &query)
{
    QString error;
    bool ok = false;
    {
        BusyCursor busy;
        ok = grid.showQuery(m_context.database(), query.sql, query.values, &error);
    }
    if (!ok)
        m_context.prompter().error(error);
    return ok;
}

void ReportWindow::previewGrid(DataGrid &grid, const GridPrintSettings &settings)
{
    GridPrinter printer(grid);
    printer.settings() = settings;
    {
        // Every row is fetched and laid out before the preview shows.
        BusyCursor busy;
        grid.fetchAll();
    }
    printer.preview(this);
}

bool ReportWindow::cardReaderInUse() const
{
    return m_context.configuration().cardLayerOn() && dynamic_cast<cards::CardLayer *>(m_context.cardLayer());
}

std::optional<QString> ReportWindow::readCardNumber()
{
    auto *layer = dynamic_cast<cards::CardLayer *>(m_context.cardLayer());
    if (!layer || !m_context.configuration().cardLayerOn())
        return std::nullopt;
    return layer->readCardNumber();
}

DateRange rangeOf(const QDateEdit &from, const QDateEdit &to)
{
    return DateRange::of(from.date(), to.date());
}

} // namespace kirn::reports
