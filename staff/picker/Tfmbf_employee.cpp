/*
 * A modal dialog listing the staff in service, from which pick returns one employee or nothing.
 * The list is read once on construction into m_listed and mirrored row for row in the grid's
 * model. A double-click, the confirm button or Enter hands back the current row's record; closing,
 * or an empty list, hands back nothing.
 */
#include "picker/Tfmbf_employee.h"

#include "app/AppContext.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kirn::staff {
namespace {

const QString OpenFailed = QStringLiteral("数据打开出错!");

} // namespace

Tfmbf_employee::Tfmbf_employee(AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_staff(new DataGrid(this))
    , m_confirm(new QPushButton(QStringLiteral("确定"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("Tfmbf_employee"));
    setWindowTitle(QStringLiteral("员工信息"));
    m_staff->setObjectName(QStringLiteral("DBGridEh1"));
    m_staff->setReadOnly(true);
    m_staff->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_staff->setSelectionMode(QAbstractItemView::SingleSelection);
    m_staff->setPrompter(&context.prompter());
    m_confirm->setObjectName(QStringLiteral("BitBtn1"));
    m_confirm->setDefault(true);
    m_close->setObjectName(QStringLiteral("BitBtn2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_staff, 1);
    layout->addLayout(buttons);
    resize(420, 360);

    connect(m_staff, &QAbstractItemView::doubleClicked, this, &Tfmbf_employee::confirm);
    connect(m_confirm, &QPushButton::clicked, this, &Tfmbf_employee::confirm);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    load();
    m_staff->setFocus();
}

std::optional<EmployeeRecord> Tfmbf_employee::pick(AppContext &context, QWidget *parent)
{
    Tfmbf_employee picker(context, parent);
    // The dialog lives on the stack for this call only, and only an accepted dialog's choice is
    // returned.
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.picked();
}

void Tfmbf_employee::load()
{
    QString error;
    const std::optional<QList<EmployeeRecord>> staff = EmployeeRepository(m_context.database()).activeStaff(&error);
    // On a failed read the error is shown and the grid stays empty, so the dialog can only be
    // closed, or confirmed to no pick.
    if (!staff) {
        m_context.prompter().error(OpenFailed + QLatin1Char('\n') + error);
        return;
    }
    m_listed = *staff;
    // The header labels match the first names the GridColumn entries below give.
    auto *model = new QStandardItemModel(int(m_listed.size()), 3, this);
    model->setHorizontalHeaderLabels({QStringLiteral("EmployeeID"), QStringLiteral("EmployeeName"),
                                      QStringLiteral("EmployeeLevelName")});
    // Rows are filled in m_listed's order, which confirm relies on when it reads m_listed by the
    // grid's current row.
    for (int row = 0; row < m_listed.size(); ++row) {
        const EmployeeRecord &e = m_listed.at(row);
        model->setItem(row, 0, new QStandardItem(e.id));
        model->setItem(row, 1, new QStandardItem(e.name));
        model->setItem(row, 2, new QStandardItem(e.levelName));
    }
    m_staff->setSourceModel(model);
    m_staff->setColumns({GridColumn(QStringLiteral("EmployeeID"), QStringLiteral("工号")).withFooterText(QStringLiteral("人数")),
                         GridColumn(QStringLiteral("EmployeeName"), QStringLiteral("姓名")).withFooterCount(),
                         GridColumn(QStringLiteral("EmployeeLevelName"), QStringLiteral("职级"))});
    // A first row is made current so Enter picks it straight away.
    if (!m_listed.isEmpty())
        m_staff->setCurrentRow(0);
}

// Enter anywhere in the list confirms the current employee, as a double-click does.
void Tfmbf_employee::keyPressEvent(QKeyEvent *event)
{
    // Both the main Enter key and the keypad's.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfmbf_employee::confirm()
{
    const int row = m_staff->currentRow();
    // Covers an empty list and a grid with no current row (-1).
    if (row < 0 || row >= m_listed.size()) {
        // Nobody listed, nobody to hand back: close without a pick.
        m_picked.reset();
        reject();
        return;
    }
    m_picked = m_listed.at(row);
    accept();
}

} // namespace kirn::staff
