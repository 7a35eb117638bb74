/*
 * Builds the frame shared by the member query windows and routes its buttons to the subclass
 * hooks. 查询 asks statement() for a bound statement and runs it into the grid. 打印 and Excel take
 * their titles from printSettings() and exportTitleLines(). Each activation of the window calls
 * activated(). A subclass puts its own widgets in conditions() and may show a heading.
 */
#include "MemberQueryWindow.h"

#include "app/AppContext.h"
#include "mainwindow/ChildWindowOptions.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/recordwindow/ChildActivation.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirn::members {

MemberQueryWindow::MemberQueryWindow(AppContext &context, const QString &caption, const QString &closeCaption,
                                     const QList<GridColumn> &columns, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_heading(new QLabel(this))
    , m_conditions(new QHBoxLayout)
    , m_grid(new DataGrid(this))
{
    setWindowTitle(caption);
    setOpensMaximised(this);
    resize(720, 420);

    m_heading->setObjectName(QStringLiteral("lbtitle"));
    m_heading->setAlignment(Qt::AlignCenter);
    // The heading stays hidden until setHeading gets a non-empty text, so windows without a
    // heading take no space for it.
    m_heading->hide();

    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns(columns);
    m_grid->setReadOnly(true);
    m_grid->setPrompter(&context.prompter());

    auto *group = new QGroupBox(QStringLiteral("条件过滤："), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *row = new QHBoxLayout(group);
    row->addLayout(m_conditions);
    row->addStretch();
    // Each button is a child of the group and goes after the stretch, so the buttons sit at the
    // right of the conditions.
    const auto addButton = [&](const QString &objectName, const QString &text, auto slot) {
        auto *b = new QPushButton(text, group);
        b->setObjectName(objectName);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    addButton(QStringLiteral("bntquery"), QStringLiteral("查询"), [this] { query(); });
    addButton(QStringLiteral("bntprint"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("bntexcel"), QStringLiteral("Excel"), [this] { exportToExcel(); });
    // Inside an MDI area the window closes its sub-window frame; standing alone, it closes itself.
    addButton(QStringLiteral("bntclose"), closeCaption, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(group);
    layout->addWidget(m_grid, 1);

    connect(new ChildActivation(this), &ChildActivation::activated, this, [this] { activated(); });
}

void MemberQueryWindow::setHeading(const QString &heading)
{
    m_heading->setText(heading);
    m_heading->setVisible(!heading.isEmpty());
}

bool MemberQueryWindow::query()
{
    // A refused statement has already been reported by the subclass, so no message is shown here.
    const std::optional<BoundStatement> s = statement();
    if (!s)
        return false;
    QString error;
    if (!m_grid->showQuery(m_context.database(), s->sql, s->values, &error)) {
        m_context.prompter().error(QStringLiteral("数据库查询出错！\n") + error);
        return false;
    }
    return true;
}

void MemberQueryWindow::print()
{
    GridPrinter printer(*m_grid);
    printer.settings() = printSettings();
    printer.preview(this);
}

void MemberQueryWindow::exportToExcel()
{
    const QStringList lines = exportTitleLines();
    ExportGridToExcel(m_context, lines, int(lines.size()), *m_grid);
}

GridPrintSettings MemberQueryWindow::basicPrintSettings(const QString &centreText)
{
    GridPrintSettings settings;
    // Starts from cleared settings, then sets only the header font and the centre line.
    settings.clear();
    settings.headerFontFamily = QStringLiteral("宋体");
    settings.headerFontSize = 10;
    settings.centreText = QStringList{centreText};
    return settings;
}

} // namespace kirn::members
