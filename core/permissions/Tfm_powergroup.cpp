/*
 * Edits a permission group's rights as check boxes: each area column of PowerGroup gets a tab page
 * whose boxes stand, in order, for the characters of that column's text. showRow turns each stored
 * text into box states, and prepareRow turns the boxes back into texts before the row is written.
 * The attendance character is carried over as the row holds it. The order of boxes in each addArea
 * call fixes which character each box edits.
 */
#include "permissions/Tfm_powergroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kirn {
namespace {

// Boxes that are on their page but never shown: the expense entry has no function, the
// attendance box is only read.
const QString ExpenseBox = QStringLiteral("C3");
// C3 is hidden but still written from its box; C4 is hidden, disabled and left out of mode
// control, and its character is kept unchanged.
const QString AttendanceBox = QStringLiteral("C4");

} // namespace

Tfm_powergroup::Tfm_powergroup(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("PowerGroup"), QStringLiteral("权限组设置"), parent)
    , m_pages(new QTabWidget(this))
{
    setGridColumns({GridColumn(QStringLiteral("PowerGroupID"), QStringLiteral("编号")),
                    GridColumn(QStringLiteral("PowerGroupName"), QStringLiteral("名称"))});
    QLineEdit *code = addTextEdit(QStringLiteral("编号："), QStringLiteral("Dbedtid"), QStringLiteral("PowerGroupID"), 2);
    QLineEdit *name = addTextEdit(QStringLiteral("名称："), QStringLiteral("dbedtname"), QStringLiteral("PowerGroupName"), 14);
    setKeyAndNameEdits(code, name);

    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Every page's tab in full: the window is sized to show them side by side.
    m_pages->setUsesScrollButtons(false);
    m_pages->setElideMode(Qt::ElideNone);
    // Each call appends one page and one entry in m_areas; each pair gives a box's object name and
    // caption.
    addArea(QStringLiteral("PowerGroupAA"), QStringLiteral("系统维护"), true, true,
            {{"A1", "系统参数"}, {"A2", "权限组"}, {"A3", "操作员权限"}, {"A4", "数据维护"}});
    // The single-box page gets no select-all or clear-all buttons.
    addArea(QStringLiteral("PowerGroupBB"), QStringLiteral("基础档案"), true, false, {{"B1", "基础档案"}});
    addArea(QStringLiteral("PowerGroupCC"), QStringLiteral("业务处理"), true, true,
            {{"C1", "会员管理"}, {"C2", "前台收银"}, {ExpenseBox, "费用支出"}, {AttendanceBox, "员工考勤"},
             {"C5", "单据修改"}});
    addArea(QStringLiteral("PowerGroupDD"), QStringLiteral("卡处理"), true, true,
            {{"D1", "初始售卡"}, {"D2", "挂失处理"}, {"D3", "冲值处理"}, {"D4", "解挂处理"}});
    addArea(QStringLiteral("PowerGroupEE"), QStringLiteral("产品进销存"), true, true,
            {{"E1", "产品进货"}, {"E2", "产品领用"}, {"E3", "产品库存"}, {"E4", "产品进货明细"},
             {"E5", "产品领用明细"}, {"E6", "产品零售明细"}, {"E7", "产品进销存流"}});
    addArea(QStringLiteral("PowerGroupFF"), QStringLiteral("员工管理"), true, true,
            {{"F1", "员工档案"}, {"F2", "员工职级"}, {"F3", "提成方案"}});
    addArea(QStringLiteral("PowerGroupGG"), QStringLiteral("汇总分析"), true, true,
            {{"G1", "营业额表"}, {"G2", "服务分析"}, {"G4", "会员分析表"}, {"G15", "卡销售表"}, {"G16", "日志表"}, {"G17", "员工业绩提成"}});
    // Pages are counted in addArea order, AA, BB, CC, DD; every page is shown, so index 3 is the
    // fourth one added.
    m_pages->setCurrentIndex(3); // 卡处理
    addPanelWidget(m_pages);
}

void Tfm_powergroup::addArea(const QString &column, const QString &page, bool pageShown, bool bulkButtons,
                             const QList<QPair<QString, QString>> &boxes)
{
    auto *pageWidget = new QWidget(m_pages);
    // Object names take the two-letter suffix of the column: PowerGroupCC gives PageCC,
    // SelectAllCC and ClearAllCC.
    pageWidget->setObjectName(QStringLiteral("Page") + column.right(2));
    auto *grid = new QGridLayout;
    Area area{column, {}};
    for (const auto &[name, caption] : boxes) {
        auto *box = new QCheckBox(caption, pageWidget);
        box->setObjectName(name);
        const bool attendance = name == AttendanceBox;
        box->setVisible(name != ExpenseBox && !attendance);
        if (attendance)
            box->setEnabled(false);
        else
            addModeControl(box);
        // Boxes fill a two-column grid row by row: the fifth box (index 4) goes to row 2, column
        // 0.
        const int index = int(area.rights.size());
        grid->addWidget(box, index / 2, index % 2);
        // Hidden boxes still take a grid cell and a character position, so C5 stays the fifth
        // character of CC after C3 and C4.
        area.rights.append({box, !attendance});
    }
    auto *layout = new QVBoxLayout(pageWidget);
    layout->addLayout(grid);
    if (bulkButtons) {
        auto *all = new QPushButton(QStringLiteral("全选"), pageWidget);
        all->setObjectName(QStringLiteral("SelectAll") + column.right(2));
        auto *none = new QPushButton(QStringLiteral("全清"), pageWidget);
        none->setObjectName(QStringLiteral("ClearAll") + column.right(2));
        // setAll also checks or clears the hidden expense and attendance boxes; of those two, only
        // the expense box's state reaches the stored text.
        const QList<Right> rights = area.rights;
        auto setAll = [rights](bool checked) {
            for (const Right &right : rights)
                right.box->setChecked(checked);
        };
        connect(all, &QPushButton::clicked, this, [setAll] { setAll(true); });
        connect(none, &QPushButton::clicked, this, [setAll] { setAll(false); });
        addModeControl(all);
        addModeControl(none);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(all);
        buttons->addWidget(none);
        layout->addLayout(buttons);
    }
    layout->addStretch();
    const int tab = m_pages->addTab(pageWidget, page);
    m_pages->setTabVisible(tab, pageShown);
    // m_areas holds a copy of the Area, whose box pointers are the same ones the bulk buttons act
    // on.
    m_areas.append(area);
}

void Tfm_powergroup::showRow(int row)
{
    for (const Area &area : std::as_const(m_areas)) {
        // A negative row clears every box. A text shorter than the area leaves the extra boxes
        // unchecked, because mid past the end is empty.
        const QString text = row < 0 ? QString() : fieldValue(area.column).toString();
        for (int i = 0; i < area.rights.size(); ++i)
            area.rights[i].box->setChecked(text.mid(i, 1) == QLatin1String("1"));
    }
}

// The result has exactly one character per box, so a longer stored text is cut to the box count.
// Example for CC with stored "00011": if only C1 is checked, the result is "10010", because the
// attendance character at index 3 is copied from stored.
QString Tfm_powergroup::rightsText(const Area &area, const QString &stored)
{
    QString text;
    for (int i = 0; i < area.rights.size(); ++i) {
        const Right &right = area.rights[i];
        if (right.stored)
            text += right.box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        else
            text += i < stored.size() ? stored.at(i) : QLatin1Char('0');
    }
    return text;
}

void Tfm_powergroup::prepareRow()
{
    // The current field value is read before it is overwritten, so the attendance character
    // survives an edit; a row with no text gets '0' there.
    for (const Area &area : std::as_const(m_areas))
        setFieldValue(area.column, rightsText(area, fieldValue(area.column).toString()));
}

} // namespace kirn
