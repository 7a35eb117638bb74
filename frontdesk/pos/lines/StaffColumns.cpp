/*
 * Supplies the staff columns placed beside service lines (stylist 工号 and name, assistant, 指定) or
 * goods lines (seller 工号 and name). EmployeeCell edits a 工号 as text of up to six characters, or
 * writes a picked one through the model. ToggleCell flips 指定 without an editor. Both kinds of
 * value reach setValue() through the model's setData; a 工号 is checked against the active
 * employees, its name is cached, and the result goes to the Bill setters. nameOf() serves the
 * shown names from m_names, which lock() clears.
 */
#include "pos/lines/StaffColumns.h"

#include "app/AppContext.h"
#include "bill/Bill.h"
#include "employees/EmployeeRepository.h"
#include "picker/Tfmbf_employee.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace kirn::frontdesk {
namespace {

const QString EmployeeID = QStringLiteral("EmployeeID");
const QString EmployeeName = QStringLiteral("EmployeeName");
const QString AssistantID = QStringLiteral("AssistantID");
const QString Designated = QStringLiteral("Designated");

// Shown ahead of the repository's error text when reading an employee fails.
const QString ReadFailed = QStringLiteral("数据打开出错!");
// Caps only the text editor; a picked 工号 goes through setData and is not cut.
constexpr int IdLength = 6;

// A 工号 cell: typing edits it as text; the picker key on the current cell of this column, or a
// double-click on one, opens the staff picker and puts the chosen 工号 in.
class EmployeeCell final : public QStyledItemDelegate
{
public:
    // The grid is both the parent and the view whose keys are filtered; when it is not a
    // QAbstractItemView, m_view is null, no filter is installed and the picker gets a null parent.
    EmployeeCell(AppContext &context, QObject *grid)
        : QStyledItemDelegate(grid)
        , m_context(context)
        , m_view(qobject_cast<QAbstractItemView *>(grid))
    {
        // The item view hands keys without text to no delegate: the picker key is caught on its
        // way to the grid.
        if (m_view)
            m_view->installEventFilter(this);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setMaxLength(IdLength);
        return editor;
    }

    // A double-click on an editable cell runs the picker instead of opening the text editor;
    // returning true stops the base class from starting an edit.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && (index.flags() & Qt::ItemIsEditable)) {
            pickInto(model, index);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

protected:
    // EmployeeID and AssistantID each create an EmployeeCell, so two filters may sit on one view;
    // the itemDelegateForColumn check lets only the delegate of the current cell's column act on
    // the key, and the others pass it on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == staff::Tfmbf_employee::PickerKey) {
            const QModelIndex current = m_view->currentIndex();
            if (current.isValid() && m_view->itemDelegateForColumn(current.column()) == this
                && (current.flags() & Qt::ItemIsEditable)) {
                pickInto(m_view->model(), current);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    void pickInto(QAbstractItemModel *model, const QModelIndex &index) const
    {
        // Held as a persistent index so that, if rows move or go while the picker is open, the 工号
        // lands on the same line or, when the line is gone, is dropped.
        const QPersistentModelIndex cell(index);
        const std::optional<staff::EmployeeRecord> picked = staff::Tfmbf_employee::pick(m_context, m_view);
        if (picked && cell.isValid())
            model->setData(cell, picked->id, Qt::EditRole);
    }

    AppContext &m_context;
    QAbstractItemView *m_view;
};

// The 指定 cell: Space or a double-click turns it on and off; nothing is typed into it.
class ToggleCell final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // No editor is ever opened, so nothing can be typed; the value only changes through
    // editorEvent.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const bool space = event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Select);
        if ((space || event->type() == QEvent::MouseButtonDblClick) && (index.flags() & Qt::ItemIsEditable)) {
            // Writes the negation of the shown value, so each press or double-click flips it once.
            model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
};

} // namespace

StaffColumns::StaffColumns(AppContext &context, Lines lines)
    : m_context(context)
    , m_lines(lines)
{
}

QList<GridColumn> StaffColumns::columns() const
{
    // Goods lines carry only the seller, with no assistant or 指定.
    if (m_lines == Lines::Goods)
        return {
            GridColumn(EmployeeID, QStringLiteral("销售|工号")),
            GridColumn(EmployeeName, QStringLiteral("销售|姓名")).withReadOnly(),
        };
    return {
        GridColumn(EmployeeID, QStringLiteral("技师|工号")),
        GridColumn(EmployeeName, QStringLiteral("技师|姓名")).withReadOnly(),
        GridColumn(AssistantID, QStringLiteral("助理")),
        GridColumn(Designated, QStringLiteral("指定")).asCheckMark(),
    };
}

QAbstractItemDelegate *StaffColumns::editorFor(const QString &field, QObject *parent) const
{
    if (field == EmployeeID || field == AssistantID)
        return new EmployeeCell(m_context, parent);
    if (field == Designated)
        return new ToggleCell(parent);
    return nullptr;
}

QVariant StaffColumns::value(const Bill &bill, int row, const QString &field) const
{
    // A goods line yields only the seller's 工号 and name; any other field gives an empty variant.
    if (m_lines == Lines::Goods) {
        const QString seller = bill.goodsLine(row).employeeId;
        if (field == EmployeeID)
            return seller;
        if (field == EmployeeName)
            return nameOf(seller);
        return {};
    }
    const BillLine &line = bill.line(row);
    if (field == EmployeeID)
        return line.employeeId;
    if (field == EmployeeName)
        return nameOf(line.employeeId);
    if (field == AssistantID)
        return line.assistantId;
    if (field == Designated)
        return line.designated;
    return {};
}

bool StaffColumns::isEditable(const Bill &, int, const QString &field) const
{
    // Name columns are never editable; on goods lines only the seller's 工号 is.
    if (m_lines == Lines::Goods)
        return field == EmployeeID;
    return field == EmployeeID || field == AssistantID || field == Designated;
}

int StaffColumns::rowCount(const Bill &bill) const
{
    // Picks the line list that matches m_lines; setValue() uses it to range-check the row before
    // reading the line.
    return m_lines == Lines::Goods ? bill.goodsLineCount() : bill.lineCount();
}

std::optional<QString> StaffColumns::employeeInService(const QVariant &typed)
{
    // Surrounding spaces are dropped before lookup; an empty cell returns an empty 工号 without a
    // read, which clears the staff.
    const QString id = typed.toString().trimmed();
    if (id.isEmpty())
        return id;
    QString error;
    const std::optional<staff::EmployeeRecord> employee
        = staff::EmployeeRepository(m_context.database()).findActive(id, &error);
    if (!error.isEmpty()) {
        m_context.prompter().error(ReadFailed + QLatin1Char('\n') + error);
        return std::nullopt;
    }
    if (!employee) {
        m_context.prompter().warn(staff::EmployeeRepository::unknownMessage());
        return std::nullopt;
    }
    // The name is cached so the next showing needs no read, and the repository's id is returned
    // rather than the typed text.
    m_names.insert(employee->id, employee->name);
    return employee->id;
}

bool StaffColumns::setValue(Bill &bill, int row, const QString &field, const QVariant &value)
{
    if (row < 0 || row >= rowCount(bill))
        return false;
    if (m_lines == Lines::Goods) {
        if (field != EmployeeID)
            return false;
        const std::optional<QString> seller = employeeInService(value);
        return seller && bill.setGoodsSeller(row, *seller);
    }
    const BillLine &line = bill.line(row);
    // setStaff takes all three values, so each edit passes the other two unchanged from the line.
    if (field == Designated)
        return bill.setStaff(row, line.employeeId, line.assistantId, value.toBool());
    if (field != EmployeeID && field != AssistantID)
        return false;
    const std::optional<QString> id = employeeInService(value);
    // The message has already been shown; returning false keeps the line's old 工号.
    if (!id)
        return false;
    return field == EmployeeID ? bill.setStaff(row, *id, line.assistantId, line.designated)
                               : bill.setStaff(row, line.employeeId, *id, line.designated);
}

QString StaffColumns::nameOf(const QString &id) const
{
    // An empty 工号 shows no name and costs no read.
    if (id.isEmpty())
        return {};
    if (const auto known = m_names.constFind(id); known != m_names.cend())
        return *known;
    QString error;
    // Uses find() rather than findActive(), so a 工号 of someone no longer in service still shows a
    // name.
    const std::optional<staff::EmployeeRecord> employee = staff::EmployeeRepository(m_context.database()).find(id, &error);
    // A read that failed is tried again with the next showing.
    if (!error.isEmpty())
        return {};
    // An id with no employee is cached as an empty name, so it is not read again until lock().
    const QString name = employee ? employee->name : QString();
    m_names.insert(id, name);
    return name;
}

} // namespace kirn::frontdesk
