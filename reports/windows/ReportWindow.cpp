/*
 * Base widget for every report window: its constructor hooks a handler that runs on each
 * activation, and its protected helpers build the parts a subclass puts together. A subclass calls
 * createDateEdit, createButton, createGrid and optionally createShopFilter, passes them to
 * createConditionRow and layOut, and then runs statements through runQuery and previewGrid. The
 * only state shared with subclasses is the AppContext reference and the single ShopFilter pointer.
 * On every activation that filter is reloaded from the database, and then the subclass's
 * onActivated runs.
 */
#include "windows/ReportWindow.h"

#include "app/AppContext.h"
#include "cardlayer/CardLayer.h"
#include "mainwindow/ChildWindowOptions.h"
#include "ui/recordwindow/ChildActivation.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "windows/BusyCursor.h"
#include "windows/ShopFilter.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirn::reports {

ReportWindow::ReportWindow(AppContext &context, const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setWindowTitle(caption);
    setOpensMaximised(this);
    // The shop list is reloaded before onActivated, so a subclass sees the current shops when it
    // resets its own fields.
    connect(new ChildActivation(this), &ChildActivation::activated, this, [this] {
        reloadShops();
        onActivated();
    });
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::closeWindow()
{
    // Inside an MDI area the sub-window is closed, because closing only the inner widget would
    // leave an empty frame behind.
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
        subWindow->close();
    else
        close();
}

QGroupBox *ReportWindow::createConditionRow(const QString &title, const QList<ConditionField> &fields,
                                            const QList<QPushButton *> &buttons)
{
    auto *group = new QGroupBox(title, this);
    auto *row = new QHBoxLayout(group);
    for (const ConditionField &field : fields) {
        // A null widget adds a 12-pixel gap instead of a widget, so `{}` entries separate groups
        // of fields.
        if (!field.widget) {
            row->addSpacing(12);
            continue;
        }
        if (!field.label.isEmpty())
            row->addWidget(new QLabel(field.label, group));
        row->addWidget(field.widget);
    }
    row->addSpacing(12);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    // The trailing stretch keeps the fields and buttons packed to the left when the box is wider
    // than they are.
    row->addStretch();
    return group;
}

void ReportWindow::layOut(const QString &panelTitle, QWidget *conditions, QWidget *body)
{
    auto *layout = new QVBoxLayout(this);
    if (!panelTitle.isEmpty()) {
        auto *panel = new QLabel(panelTitle, this);
        panel->setObjectName(QStringLiteral("lbtitle"));
        panel->setAlignment(Qt::AlignCenter);
        layout->addWidget(panel);
    }
    layout->addWidget(conditions);
    // Stretch factor 1 gives the body all the height left over, while the title and conditions
    // keep their natural height.
    layout->addWidget(body, 1);
}

ShopFilter *ReportWindow::createShopFilter()
{
    // Each window has at most one filter, and m_shops is the only one that reloadShops and
    // chosenShop consult.
    Q_ASSERT(!m_shops);
    m_shops = new ShopFilter(this);
    return m_shops;
}

void ReportWindow::reloadShops()
{
    QString error;
    // A window without a filter does nothing here; a failure shows the reason from reload to the
    // operator.
    if (m_shops && !m_shops->reload(m_context.database(), &error))
        m_context.prompter().error(error);
}

QString ReportWindow::chosenShop() const
{
    return m_shops ? m_shops->shop() : QString();
}

QString ReportWindow::chosenShopText() const
{
    // A non-empty chosenShop implies m_shops exists, so the dereference happens only when there is
    // a filter.
    return chosenShop().isEmpty() ? QString() : QStringLiteral(" 门店：") + m_shops->shopText();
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
        // The busy cursor is scoped to the query alone, so it is gone again before any error
        // prompt appears.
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
    // Both conditions are needed: the configuration switch must be on, and the context's card
    // layer must actually be a CardLayer.
    return m_context.configuration().cardLayerOn() && dynamic_cast<cards::CardLayer *>(m_context.cardLayer());
}

std::optional<QString> ReportWindow::readCardNumber()
{
    auto *layer = dynamic_cast<cards::CardLayer *>(m_context.cardLayer());
    // The same two checks as cardReaderInUse, made here before the layer is used.
    if (!layer || !m_context.configuration().cardLayerOn())
        return std::nullopt;
    return layer->readCardNumber();
}

DateRange rangeOf(const QDateEdit &from, const QDateEdit &to)
{
    return DateRange::of(from.date(), to.date());
}

} // namespace kirn::reports
