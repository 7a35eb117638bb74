/*
 * Edits the single row of MyParameter. A QDataWidgetMapper binds the form's editors to a
 * TableModel row, with manual submit on both, and a read-only grid shows the same model; a
 * ShopTextsPanel sits beside them. setEditing switches between viewing and editing. activate, run
 * when ChildActivation reports an activation, reloads the row and the shops. save submits the
 * editors, then the model, then reloads the context's parameters and the shops. closeEvent keeps
 * the window open while the row or the shop form still holds unsaved edits.
 */
#include "Tfm_parameter.h"

#include "ShopTextsPanel.h"

#include "app/AppContext.h"
#include "db/TableModel.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/ChildActivation.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "ui/recordwindow/FieldEditors.h"
#include "ui/recordwindow/FunctionKeyBar.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlTableModel>
#include <QVBoxLayout>

namespace kirn::admin {

Tfm_parameter::Tfm_parameter(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new db::TableModel(this, context.database()))
    , m_mapper(new QDataWidgetMapper(this))
    , m_grid(new DataGrid(this))
    , m_shops(new ShopTextsPanel(context, this))
{
    setWindowTitle(QStringLiteral("系统参数设置"));
    // setTable reads the field list, so the fieldIndex calls in addBound work before any row is
    // selected; the row itself is first read in activate.
    m_model->setTable(QStringLiteral("MyParameter"));
    // Edits stay in the editors until the mapper submits them, and in the model until submitAll,
    // so discard can drop them at either stage.
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_mapper->setModel(m_model);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);

    // Top: the function-key bar of the base-data windows and the title.
    auto *bar = new FunctionKeyBar(this);
    m_save = bar->addFunction(QStringLiteral("spsave"), QStringLiteral("保存F2"), Qt::Key_F2);
    m_modify = bar->addFunction(QStringLiteral("spmodify"), QStringLiteral("修改F5"), Qt::Key_F5);
    QAction *close = bar->addFunction(QStringLiteral("SpeedButton3"), QStringLiteral("关闭F12"), Qt::Key_F12);
    connect(m_save, &QAction::triggered, this, &Tfm_parameter::save);
    connect(m_modify, &QAction::triggered, this, &Tfm_parameter::modify);
    // Inside an MDI area the subwindow frame is closed, not only this widget; otherwise the widget
    // itself is closed.
    connect(close, &QAction::triggered, this, [this] {
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
            subWindow->close();
        else
            this->close();
    });
    auto *title = new QLabel(QStringLiteral("系统参数设置"), this);
    title->setObjectName(QStringLiteral("lbtitle"));
    title->setAlignment(Qt::AlignCenter);

    // Left: the row in a read-only grid.
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setReadOnly(true);
    m_grid->setSourceModel(m_model);
    m_grid->setColumns({GridColumn(QStringLiteral("PointID"), QStringLiteral("店号")),
                        GridColumn(QStringLiteral("SysShopName"), QStringLiteral("店铺名")),
                        GridColumn(QStringLiteral("SysShopAddress"), QStringLiteral("店铺地址")),
                        GridColumn(QStringLiteral("SysShopTel"), QStringLiteral("店铺电话")),
                        GridColumn(QStringLiteral("SysShopPost"), QStringLiteral("店铺邮编")),
                        GridColumn(QStringLiteral("SysSecurityReserve"), QStringLiteral("商品安全库存")),
                        GridColumn(QStringLiteral("SysCommTable"), QStringLiteral("传输表单")),
                        GridColumn(QStringLiteral("SysPrintTile"), QStringLiteral("打印标题")),
                        GridColumn(QStringLiteral("SysPrintFootTtile"), QStringLiteral("打印页脚标题")),
                        GridColumn(QStringLiteral("SysICcomID"), QStringLiteral("IC卡通信口")),
                        GridColumn(QStringLiteral("SysDisplayer"), QStringLiteral("费额显示器通信口")),
                        GridColumn(QStringLiteral("SysMemo1"), QStringLiteral("磁卡通信口"))});
    m_grid->setRowsShownHint(2); // the row and the scroll bar under it
    m_grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Right: the bound controls.
    auto *form = new QFormLayout;
    QList<QWidget *> enterMoves;
    // Keep ShopTextsPanel's widths for the same texts in step with these (2, 50, 30, 10 and 30).
    // The order of this list is also the order handed to EnterMovesFocus.
    enterMoves << addText(form, QStringLiteral("店    号："), QStringLiteral("DBEdit1"), QStringLiteral("PointID"), 2)
               << addText(form, QStringLiteral("店铺名称："), QStringLiteral("DBEdit2"), QStringLiteral("SysShopName"), 50)
               << addText(form, QStringLiteral("店铺地址："), QStringLiteral("DBEdit3"), QStringLiteral("SysShopAddress"), 30)
               << addText(form, QStringLiteral("店铺电话："), QStringLiteral("DBEdit4"), QStringLiteral("SysShopTel"), 10)
               << addText(form, QStringLiteral("店铺邮编："), QStringLiteral("DBEdit5"), QStringLiteral("SysShopPost"), 10)
               << addText(form, QStringLiteral("打印标题："), QStringLiteral("DBEdit7"), QStringLiteral("SysPrintTile"), 26)
               << addText(form, QStringLiteral("打印页脚："), QStringLiteral("DBEdit8"), QStringLiteral("SysPrintFootTtile"), 30);

    auto checkBox = [](const QString &objectName, const QString &caption) {
        auto *box = new QCheckBox(caption);
        box->setObjectName(objectName);
        return box;
    };
    auto number = [](const QString &objectName, NumberEdit::Kind kind) {
        auto *edit = new NumberEdit(kind);
        edit->setObjectName(objectName);
        return edit;
    };
    // A port the row does not name stays unset instead of turning into the first choice.
    auto ports = [](const QString &objectName) {
        auto *box = new LookupComboBox;
        box->setObjectName(objectName);
        QList<QPair<QString, QString>> choices;
        // Each port is both the stored value and the shown text.
        for (const QString port : {"COM1", "COM2", "COM3", "COM4"})
            choices.append({port, port});
        box->setChoices(choices);
        return box;
    };
    addBound(form, QStringLiteral("短信提示："), checkBox(QStringLiteral("DBCheckBox1"), QStringLiteral("是否提示")),
             QStringLiteral("SysMsgClue"));
    addBound(form, QStringLiteral("短信提前："), number(QStringLiteral("DBEdit9"), NumberEdit::Kind::Integer),
             QStringLiteral("SysMsgUpDate"), QStringLiteral("天发送"));
    addBound(form, QStringLiteral("积分比系数："), number(QStringLiteral("DBEdit11"), NumberEdit::Kind::Integer),
             QStringLiteral("SysCent"), QStringLiteral("元/分"));
    addBound(form, QStringLiteral("库存报警："), checkBox(QStringLiteral("DBCheckBox2"), QStringLiteral("自动报警")),
             QStringLiteral("SysStockClue"));
    addBound(form, QStringLiteral("收银工号："), checkBox(QStringLiteral("dbchkstaff"), QStringLiteral("收银时必须输入工号")),
             QStringLiteral("SysStaffRequired"));

    // Settings kept in the row but not offered to the operator.
    auto *hidden = new QFormLayout;
    // The hidden editors are still mapped and kept in m_editors, so their values go through submit
    // unchanged and setEditing switches them like the others.
    addBound(hidden, QString(), number(QStringLiteral("DBEdit10"), NumberEdit::Kind::Integer), QStringLiteral("SysStock"));
    addBound(hidden, QString(), number(QStringLiteral("dbedttreat"), NumberEdit::Kind::Integer), QStringLiteral("SysTreatClueDate"));
    addBound(hidden, QString(), number(QStringLiteral("dbedtnursedate"), NumberEdit::Kind::Integer), QStringLiteral("SysNurseClueDate"));
    addBound(hidden, QString(), checkBox(QStringLiteral("dbchkqxj"), QStringLiteral("考勤全薪奖：")), QStringLiteral("Sysqxjbool"));
    enterMoves << addBound(hidden, QString(), number(QStringLiteral("dbedtqxj"), NumberEdit::Kind::Decimal), QStringLiteral("Sysqxj"))
               << addBound(hidden, QString(), ports(QStringLiteral("dbedticcom")), QStringLiteral("SysICcomID"));
    addBound(hidden, QString(), ports(QStringLiteral("dbedtdiscom")), QStringLiteral("SysDisplayer"));
    auto *hiddenPanel = new QWidget(this);
    hiddenPanel->setLayout(hidden);
    hiddenPanel->hide();
    EnterMovesFocus::install(this, enterMoves);

    // The one row across the top, where the grid has the window's width for its many columns;
    // the controls below it.
    auto *fields = new QHBoxLayout;
    fields->addLayout(form);
    fields->addWidget(hiddenPanel);
    fields->addSpacing(24);
    // Stretch 1 gives the shop panel the width the form leaves over.
    fields->addWidget(m_shops, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(title);
    layout->addWidget(m_grid);
    layout->addLayout(fields);
    layout->addStretch();

    // Starts read-only with Save off; no row is loaded until activate.
    setEditing(false);
    connect(new ChildActivation(this), &ChildActivation::activated, this, &Tfm_parameter::activate);
}

QWidget *Tfm_parameter::addBound(QFormLayout *form, const QString &label, QWidget *editor,
                                 const QString &field, const QString &trailer)
{
    // Reparented to the window so each editor has an owner before its layout is installed.
    editor->setParent(this);
    if (trailer.isEmpty()) {
        form->addRow(label, editor);
    } else {
        auto *row = new QHBoxLayout;
        row->addWidget(editor, 1);
        row->addWidget(new QLabel(trailer, this));
        form->addRow(label, row);
    }
    m_mapper->addMapping(editor, m_model->fieldIndex(field));
    // m_editors keeps the order in which editors are added, so modify focuses the first one, the
    // shop number.
    m_editors.append(editor);
    return editor;
}

QWidget *Tfm_parameter::addText(QFormLayout *form, const QString &label, const QString &objectName,
                                const QString &field, int maxBytes)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setValidator(new GbkWidthValidator(maxBytes, edit));
    return addBound(form, label, edit, field);
}

void Tfm_parameter::setEditing(bool editing)
{
    m_editing = editing;
    for (QWidget *editor : std::as_const(m_editors)) {
        // Line edits become read-only rather than disabled, so their text stays readable and
        // selectable; other editors are disabled.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setReadOnly(!editing);
        else
            editor->setEnabled(editing);
    }
    // Save and Modify are only ever set opposite each other, so F2 works only while editing and F5
    // only while not.
    m_save->setEnabled(editing);
    m_modify->setEnabled(!editing);
}

void Tfm_parameter::activate()
{
    // Unsaved shop typing survives the activation; otherwise the panel reads again and picks up
    // shops changed elsewhere.
    if (!m_shops->hasUnsavedEdits())
        m_shops->reload();
    if (m_editing)
        return; // the row being edited keeps what was typed
    m_model->select();
    // An empty table gets a new row in the model, opened for editing, so the first save inserts
    // it.
    if (m_model->rowCount() == 0) {
        m_model->insertRow(0);
        m_mapper->setCurrentIndex(0);
        setEditing(true);
        return;
    }
    m_mapper->setCurrentIndex(0);
    setEditing(false);
}

// A row being edited is not dropped without asking, however the window is closed.
void Tfm_parameter::closeEvent(QCloseEvent *event)
{
    // The row is asked about first. The shop form is asked about only once the row is saved or
    // discarded, so cancelling the first question raises no second one.
    if (m_editing) {
        switch (m_context.prompter().askToSaveEdits()) {
        case PromptAnswer::Save:
            save();
            break;
        case PromptAnswer::Discard:
            discard();
            break;
        default:
            break;
        }
    }
    if (!m_editing && m_shops->hasUnsavedEdits()) {
        switch (m_context.prompter().askToSaveEdits()) {
        case PromptAnswer::Save:
            m_shops->save();
            break;
        case PromptAnswer::Discard:
            m_shops->discard();
            break;
        default:
            break;
        }
    }
    // A failed save or a cancelled question leaves edits pending, and the close is refused.
    if (m_editing || m_shops->hasUnsavedEdits()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void Tfm_parameter::discard()
{
    // revert reloads the editors from the model, and revertAll drops the model's pending changes,
    // including a row inserted for an empty table. After that, modify does nothing until activate
    // inserts a row again.
    m_mapper->revert();
    m_model->revertAll();
    setEditing(false);
}

void Tfm_parameter::modify()
{
    if (m_model->rowCount() == 0)
        return;
    setEditing(true);
    m_editors.first()->setFocus(Qt::OtherFocusReason);
}

void Tfm_parameter::save()
{
    if (!m_editing)
        return;
    // The editors go into the model first, then submitAll writes it. On failure the window stays
    // in editing with what was typed.
    m_mapper->submit();
    if (!m_model->submitAll()) {
        m_context.prompter().error(QStringLiteral("数据保存出错,请重新确认!\n") + m_model->lastError().text());
        return;
    }
    // submitAll selects the table again on success, so the mapper is pointed back at row 0.
    m_mapper->setCurrentIndex(0);
    setEditing(false);
    // Must come before the shop reload, which reads the desk's number from the parameters.
    m_context.reloadParameters();
    // The desk's own shop follows a changed shop number.
    if (!m_shops->hasUnsavedEdits())
        m_shops->reload();
}

} // namespace kirn::admin
