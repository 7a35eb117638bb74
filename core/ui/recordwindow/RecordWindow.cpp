/*
 * Runs a single-table maintenance window: a read-only grid of the table's rows next to a panel of
 * editors bound through a QDataWidgetMapper, driven by function-key actions. The window switches
 * between Browse, Adding and Modifying; setMode decides which editors are writable, whether the
 * grid is usable and which actions are enabled. Edits collect in a manual-submit table model and
 * reach the database only in save, inside a transaction together with writeAlongsideRow. Undo
 * reverts and rereads the table. Each activation reloads lookups and the table and returns to the
 * row whose key was current. The describing calls (add…, require…, setKey…) and hooks such as
 * checkRow, prepareRow and mayDelete shape a concrete window.
 */
#include "ui/recordwindow/RecordWindow.h"

#include "app/AppContext.h"
#include "db/Database.h"
#include "db/TableModel.h"
#include "ui/recordwindow/ChildActivation.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "ui/recordwindow/FieldEditors.h"
#include "ui/recordwindow/FunctionKeyBar.h"
#include "ui/recordwindow/TFmfind.h"

#include <QAbstractSpinBox>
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
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kirn {
namespace {

const QString KeyExistsMessage = QStringLiteral("代码已经存在,\n\r请重新输入代码!");
const QString SaveFailedMessage = QStringLiteral("数据保存出错,请重新确认!");
const QString DeleteQuestion = QStringLiteral("该代码是否真的要删除吗?");
const QString DeleteRefusedMessage = QStringLiteral("该代码不能被删除");
const QString NotFoundMessage = QStringLiteral("该代码没有找到!");
const QString FinishEditingMessage = QStringLiteral("请先保存或取消正在编辑的记录!");

// Shows the pages that hold a control (tab pages up to the window) and gives it the focus.
void focusControl(QWidget *control, const QWidget *window)
{
    // Walks up from the control to the window. Each widget whose parent is a QStackedWidget inside
    // a QTabWidget is a tab page, and it is made current so a control on a hidden tab is shown
    // before it takes focus.
    for (QWidget *w = control; w && w != window; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(w);
    }
    control->setFocus(Qt::OtherFocusReason);
}

} // namespace

RecordWindow::RecordWindow(AppContext &context, const QString &table, const QString &caption,
                           QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new db::TableModel(this, context.database()))
    , m_mapper(new QDataWidgetMapper(this))
    , m_grid(new DataGrid(this))
    , m_toolBar(new FunctionKeyBar(this))
    , m_title(new QLabel(this))
    , m_panelLayout(new QVBoxLayout)
    , m_form(new QFormLayout)
{
    setWindowTitle(caption);
    // The caption doubles as the printed page header.
    m_print.centreText = QStringList{caption};

    m_model->setTable(table);
    // OnManualSubmit together with a manual-submit mapper keeps every edit in the model's cache
    // until save calls submitAll, and revertAll can drop it.
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_mapper->setModel(m_model);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);

    m_grid->setObjectName(QStringLiteral("DBGmain"));
    m_grid->setReadOnly(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setPrompter(&context.prompter());
    m_grid->setSourceModel(m_model);

    // action() maps an Action to index int(action) - 1, so this list must follow the Action values
    // in order.
    m_actions = {
        createAction(Action::Save, QStringLiteral("Actsave"), QStringLiteral("保存F2"), Qt::Key_F2),
        createAction(Action::Undo, QStringLiteral("Actundo"), QStringLiteral("取消F3"), Qt::Key_F3),
        createAction(Action::Add, QStringLiteral("Actadd"), QStringLiteral("新增F4"), Qt::Key_F4),
        createAction(Action::Modify, QStringLiteral("Actmodify"), QStringLiteral("修改F5"), Qt::Key_F5),
        createAction(Action::Delete, QStringLiteral("Actdelete"), QStringLiteral("删除F6"), Qt::Key_F6),
        createAction(Action::Find, QStringLiteral("Actfind"), QStringLiteral("查找F7"), Qt::Key_F7),
        createAction(Action::Print, QStringLiteral("Actprint"), QStringLiteral("打印F10"), Qt::Key_F10),
        createAction(Action::Close, QStringLiteral("Actclose"), QStringLiteral("关闭F12"), Qt::Key_F12),
    };
    // Until the first activation runs setMode, only Close works.
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(a == action(Action::Close));

    m_title->setObjectName(QStringLiteral("lbtitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->hide();

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnledit"));
    panel->setLayout(m_panelLayout);
    m_panelLayout->addLayout(m_form);
    m_panelLayout->addStretch();

    auto *body = new QHBoxLayout;
    // The edit panel keeps the width it needs; the grid takes the rest.
    body->addWidget(m_grid, 1);
    body->addWidget(panel, 0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_title);
    layout->addLayout(body, 1);

    // setGridColumns calls this again after changing the columns. The old connection is dropped
    // first, so the handler never runs twice.
    followGridSelection();
    // ChildActivation is parented to this window. Its signal, on first show and on each
    // re-activation of the sub-window, refreshes the table through activate.
    connect(new ChildActivation(this), &ChildActivation::activated, this, &RecordWindow::activate);
}

RecordWindow::~RecordWindow() = default;

QAction *RecordWindow::createAction(Action action, const QString &objectName, const QString &caption,
                                    Qt::Key key)
{
    QAction *a = m_toolBar->addFunction(objectName, caption, key);
    connect(a, &QAction::triggered, this, [this, action] { execute(action); });
    return a;
}

QAction *RecordWindow::action(Action action) const
{
    // QList::value returns null for an out-of-range index.
    return m_actions.value(int(action) - 1);
}

// --- describing the window ----------------------------------------------------------------

void RecordWindow::setPanelTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void RecordWindow::setGridColumns(const QList<GridColumn> &columns)
{
    m_grid->setColumns(columns);
    followGridSelection();
}

void RecordWindow::followGridSelection()
{
    disconnect(m_gridSelection);
    m_gridSelection = connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                              [this](const QModelIndex &current) {
                                  // Grid selection moves the editors only while browsing.
                                  // m_settingRow skips the echo of setCurrentRow's own selectRow.
                                  if (!m_settingRow && m_mode == Mode::Browse)
                                      setCurrentRow(current.row());
                              });
}

QLineEdit *RecordWindow::addTextEdit(const QString &label, const QString &objectName,
                                     const QString &field, int maxBytes)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    // The validator is parented to the edit and goes with it.
    edit->setValidator(new GbkWidthValidator(maxBytes, edit));
    addEditor(label, edit, field);
    return edit;
}

void RecordWindow::addEditor(const QString &label, QWidget *editor, const QString &field, QWidget *trailer)
{
    editor->setParent(this);
    if (trailer) {
        auto *row = new QHBoxLayout;
        row->addWidget(editor, 1);
        row->addWidget(trailer);
        m_form->addRow(label, row);
    } else {
        m_form->addRow(label, editor);
    }
    bindEditor(editor, field);
}

void RecordWindow::bindEditor(QWidget *editor, const QString &field, bool enterMovesFocus)
{
    // A field the table lacks gets no mapping, but the editor is still tracked, so mode switches
    // and clearing reach it.
    const int column = m_model->fieldIndex(field);
    if (column >= 0)
        m_mapper->addMapping(editor, column);
    m_boundEditors.append(editor);
    // The field name is kept as a property so setKeyEdit and setKeyAndNameEdits can find an
    // editor's field.
    editor->setProperty("kirnField", field);
    if (enterMovesFocus)
        EnterMovesFocus::install(this, editor);
    // Editors start read-only, as Browse requires.
    setEditorWritable(editor, false);
}

NumberEdit *RecordWindow::addDiscountEdit(const QString &label, const QString &objectName, const QString &field)
{
    auto *edit = new DiscountEdit(this);
    edit->setObjectName(objectName);
    addEditor(label, edit, field, new QLabel(QStringLiteral("%"), this));
    // The edit already refuses out-of-range typing; this rule checks the model's value again when
    // saving.
    requireRange(field, discount::Lowest, discount::Highest, discount::outOfRangeMessage(), edit);
    return edit;
}

void RecordWindow::addPanelWidget(QWidget *widget)
{
    widget->setParent(this);
    m_form->addRow(widget);
}

void RecordWindow::addModeControl(QWidget *control)
{
    m_modeControls.append(control);
    // A control added later takes the current mode's state at once.
    control->setEnabled(m_mode != Mode::Browse);
}

void RecordWindow::setKeyAndNameEdits(QWidget *keyEdit, QWidget *nameEdit, const QString &keyMessage,
                                      const QString &nameMessage)
{
    setKeyEdit(keyEdit, keyMessage, nameEdit);
    // nameEdit must already be bound, because its field is read from the property bindEditor sets;
    // an unbound edit yields an empty field name.
    requireText(nameEdit->property("kirnField").toString(), nameMessage, nameEdit);
}

void RecordWindow::setKeyEdit(QWidget *keyEdit, const QString &keyMessage, QWidget *modifyFocus)
{
    m_keyEdit = keyEdit;
    m_nameEdit = modifyFocus;
    m_keyField = keyEdit->property("kirnField").toString();
    // Find searches the key field unless setFind chose another.
    if (m_findField.isEmpty())
        m_findField = m_keyField;
    // The model sorts by key from its next select.
    m_model->setSort(m_model->fieldIndex(m_keyField), Qt::AscendingOrder);
    requireText(m_keyField, keyMessage, keyEdit);
}

void RecordWindow::requireText(const QString &field, const QString &message, QWidget *focus)
{
    m_requirements.append({field, message, focus});
}

void RecordWindow::requireRange(const QString &field, double lowest, double highest, const QString &message,
                                QWidget *focus)
{
    m_ranges.append({field, lowest, highest, message, focus});
}

void RecordWindow::setFind(const QString &prompt, const QString &field)
{
    m_findPrompt = prompt;
    m_findField = field;
}

QVariant RecordWindow::fieldValue(const QString &field) const
{
    // With no current row, every field reads as an invalid QVariant.
    if (m_currentRow < 0)
        return {};
    return m_model->data(m_model->index(m_currentRow, m_model->fieldIndex(field)), Qt::EditRole);
}

void RecordWindow::setFieldValue(const QString &field, const QVariant &value)
{
    if (m_currentRow < 0)
        return;
    m_model->setData(m_model->index(m_currentRow, m_model->fieldIndex(field)), value, Qt::EditRole);
}

void RecordWindow::refuse(const QString &message, QWidget *focus)
{
    m_context.prompter().warn(message);
    if (focus)
        focusControl(focus, this);
}

// --- modes and enabling ------------------------------------------------------------------

void RecordWindow::setMode(Mode mode)
{
    m_mode = mode;
    const bool editing = mode != Mode::Browse;
    for (QWidget *editor : std::as_const(m_boundEditors))
        setEditorWritable(editor, editing && !(editor == m_keyEdit && mode == Mode::Modifying));
    for (QWidget *control : std::as_const(m_modeControls))
        control->setEnabled(editing);
    // Disabling the grid during an edit keeps a click from moving the mapper off the row being
    // edited.
    m_grid->setEnabled(!editing);
    if (mode == Mode::Adding && m_keyEdit)
        focusControl(m_keyEdit, this);
    else if (mode == Mode::Modifying && m_nameEdit)
        focusControl(m_nameEdit, this);
    if (mode == Mode::Browse) {
        // Returning to Browse unhides the row add() hid and recomputes m_tableEmpty from the row
        // count.
        if (m_hiddenRow >= 0)
            m_grid->setRowHidden(m_hiddenRow, false);
        m_hiddenRow = -1;
        m_tableEmpty = m_model->rowCount() == 0;
    }
    updateActions();
}

void RecordWindow::updateActions()
{
    const bool editing = m_mode != Mode::Browse;
    action(Action::Save)->setEnabled(editing);
    action(Action::Undo)->setEnabled(editing);
    action(Action::Add)->setEnabled(true);
    action(Action::Find)->setEnabled(true);
    // Browsing an empty table leaves these as they were: the rule only ever switches them on.
    if (editing || m_model->rowCount() > 0) {
        action(Action::Modify)->setEnabled(true);
        action(Action::Delete)->setEnabled(true);
        action(Action::Print)->setEnabled(true);
    }
}

void RecordWindow::setEditorWritable(QWidget *editor, bool writable)
{
    // Line edits and spin boxes become read-only, so their text can still be selected; other
    // editors, such as check boxes and combo boxes, are disabled instead.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setReadOnly(!writable);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
        spin->setReadOnly(!writable);
    else
        editor->setEnabled(writable);
}

void RecordWindow::clearEditors()
{
    for (QWidget *editor : std::as_const(m_boundEditors)) {
        // Widgets of any other type keep their contents.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->clear();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
            spin->clear();
        else if (auto *check = qobject_cast<QCheckBox *>(editor))
            check->setChecked(false);
        else if (auto *lookup = qobject_cast<LookupComboBox *>(editor))
            lookup->setValue({});
    }
}

// --- the table and the current row --------------------------------------------------------

bool RecordWindow::reopenTable()
{
    // select rereads the table, and fetchAllRows then loads every row, so rowOfKey, find and the
    // grid see rows beyond the first fetch.
    const bool ok = m_model->select();
    if (ok)
        fetchAllRows();
    else if (!m_openFailureMessage.isEmpty())
        m_context.prompter().warn(m_openFailureMessage);
    return ok;
}

void RecordWindow::fetchAllRows()
{
    while (m_model->canFetchMore())
        m_model->fetchMore();
}

void RecordWindow::setCurrentRow(int row)
{
    // A row past the end is clamped to the last row. With 5 rows, 7 becomes 4; with an empty table
    // it becomes -1, which clears the selection and the editors.
    if (row >= m_model->rowCount())
        row = m_model->rowCount() - 1;
    m_settingRow = true;
    m_currentRow = row;
    if (row >= 0) {
        m_grid->selectRow(row);
        m_mapper->setCurrentIndex(row);
    } else {
        m_grid->clearSelection();
        clearEditors();
    }
    m_settingRow = false;
    // showRow is called for every row, including -1.
    showRow(row);
}

QString RecordWindow::keyOfRow(int row) const
{
    if (row < 0 || m_keyField.isEmpty())
        return {};
    return m_model->data(m_model->index(row, m_model->fieldIndex(m_keyField)), Qt::EditRole).toString();
}

int RecordWindow::rowOfKey(const QString &key) const
{
    const int column = m_model->fieldIndex(m_keyField);
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->data(m_model->index(row, column), Qt::EditRole).toString() == key)
            return row;
    return -1;
}

void RecordWindow::activate()
{
    // Activating during an edit changes nothing, so the pending edits survive.
    if (m_mode != Mode::Browse)
        return;
    reloadLookups();
    // The key is read before reopening, because the same record may sit at another row number
    // after select.
    const QString key = keyOfRow(m_currentRow);
    reopenTable();
    const int row = rowOfKey(key);
    // A key that is no longer present falls back to the first row; in an empty table,
    // setCurrentRow clamps 0 to -1.
    setCurrentRow(row >= 0 ? row : 0);
    // This setMode is what enables the actions after the first show.
    setMode(Mode::Browse);
}

// --- actions -------------------------------------------------------------------------------

void RecordWindow::execute(Action action)
{
    switch (action) {
    case Action::Save: save(); break;
    case Action::Undo: undo(); break;
    case Action::Add: add(); break;
    case Action::Modify: modify(); break;
    case Action::Delete: remove(); break;
    case Action::Find: find(); break;
    case Action::Print: print(); break;
    case Action::Close: closeWindow(); break;
    }
}

bool RecordWindow::refuseWhileEditing()
{
    if (m_mode == Mode::Browse)
        return false;
    m_context.prompter().warn(FinishEditingMessage);
    return true;
}

void RecordWindow::add()
{
    if (refuseWhileEditing())
        return;
    // Remembered so undo can return to the row that was current before adding.
    m_keyBeforeEditing = keyOfRow(m_currentRow);
    const int row = m_model->rowCount();
    if (!m_model->insertRow(row))
        return;
    // The grid shows stored rows only; the new row lives in the edits until it is saved.
    m_grid->setRowHidden(row, true);
    // setMode unhides this row once the edit ends.
    m_hiddenRow = row;
    setCurrentRow(row);
    // setCurrentRow has already moved the mapper to the new row, so the defaults fillNewRow writes
    // reach the editors on revert.
    fillNewRow();
    m_mapper->revert(); // show the defaults
    setMode(Mode::Adding);
}

bool RecordWindow::refuseChange()
{
    const QString refusal = changeRefusal();
    if (refusal.isEmpty())
        return false;
    m_context.prompter().warn(refusal);
    return true;
}

void RecordWindow::modify()
{
    // changeRefusal is consulted only when nothing is being edited and a row exists.
    if (refuseWhileEditing() || m_currentRow < 0 || refuseChange())
        return;
    m_keyBeforeEditing = keyOfRow(m_currentRow);
    setMode(Mode::Modifying);
}

void RecordWindow::save()
{
    if (m_mode == Mode::Browse || m_currentRow < 0)
        return;
    // submit copies the editors into the model's cached row first, so the checks below read the
    // typed values through fieldValue.
    m_mapper->submit();
    for (const Requirement &r : std::as_const(m_requirements)) {
        // A value that is only whitespace counts as missing. The first failing rule warns, focuses
        // its control and stops the save with the edit still open.
        if (fieldValue(r.field).toString().trimmed().isEmpty()) {
            refuse(r.message, r.focus);
            return;
        }
    }
    if (!checkRanges() || !checkRow())
        return;
    prepareRow();

    // The key is read now so the saved row can be found again after the model reselects and
    // resorts.
    const QString key = keyOfRow(m_currentRow);
    // The row and the writes that go with it are stored together or not at all.
    QSqlDatabase db = m_model->database();
    // If no transaction can be started, the save still goes ahead, and the rollbacks are skipped.
    const bool transaction = db.transaction();
    QString alongsideError;
    if (!writeAlongsideRow(&alongsideError)) {
        if (transaction)
            db.rollback();
        m_context.prompter().error(SaveFailedMessage);
        return;
    }
    if (!m_model->submitAll()) {
        if (transaction)
            db.rollback();
        const QSqlError error = m_model->lastError();
        // A duplicate key gets its own message and focuses the key edit only when key violations
        // are told apart. Either way the window stays in its edit mode so the operator can correct
        // the row.
        if (m_keyViolationsToldApart && db::isKeyViolation(error)) {
            m_context.prompter().error(KeyExistsMessage);
            if (m_keyEdit)
                focusControl(m_keyEdit, this);
        } else {
            m_context.prompter().error(SaveFailedMessage);
        }
        return;
    }
    // submitAll has succeeded but the commit failed, so the model no longer matches the database.
    // The table is reread and the window browses the row from before the edit.
    if (transaction && !db.commit()) {
        db.rollback();
        m_context.prompter().error(SaveFailedMessage);
        reopenTable();
        setCurrentRow(rowOfKey(m_keyBeforeEditing));
        setMode(Mode::Browse);
        return;
    }
    // A successful submitAll reselects the model, so the rows are fetched again before the saved
    // key is looked up.
    fetchAllRows();
    setCurrentRow(rowOfKey(key));
    setMode(Mode::Browse);
}

bool RecordWindow::checkRanges()
{
    for (const Range &r : std::as_const(m_ranges)) {
        const QVariant value = fieldValue(r.field);
        // Blank values pass; only a non-number, or a number outside [lowest, highest], is refused.
        // With 0 to 100, 100 passes and 100.5 fails.
        if (value.isNull() || value.toString().trimmed().isEmpty())
            continue;
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || number < r.lowest || number > r.highest) {
            refuse(r.message, r.focus);
            return false;
        }
    }
    return true;
}

void RecordWindow::undo()
{
    if (m_mode == Mode::Browse)
        return;
    // revert drops the editors' changes, and revertAll drops the cache, including a row add()
    // inserted; reopening then rereads the stored rows.
    m_mapper->revert();
    m_model->revertAll();
    reopenTable();
    const int row = rowOfKey(m_keyBeforeEditing);
    // Falls back to the first row when the remembered key is gone.
    setCurrentRow(row >= 0 ? row : 0);
    setMode(Mode::Browse);
}

void RecordWindow::remove()
{
    if (refuseWhileEditing() || m_currentRow < 0 || refuseChange())
        return;
    if (!m_context.prompter().confirmDestructive(QStringLiteral("系统提示"), DeleteQuestion))
        return;
    if (!mayDelete())
        return;
    const int row = m_currentRow;
    // In manual-submit mode, removeRow only marks the row and submitAll performs the delete. On
    // failure, revertAll brings the row back.
    const bool removed = m_model->removeRow(row) && m_model->submitAll();
    if (!removed) {
        m_model->revertAll();
        m_context.prompter().warn(DeleteRefusedMessage);
    }
    reopenTable();
    // Selecting the same row number lands on the row that followed, or on the last row after
    // clamping when the removed row was at the end.
    setCurrentRow(row);
    setMode(Mode::Browse);
}

void RecordWindow::find()
{
    if (refuseWhileEditing())
        return;
    // An empty optional means the operator cancelled.
    const std::optional<QString> typed = TFmfind::ask(this, m_findPrompt);
    if (!typed)
        return;
    const QString wanted = typed->trimmed();
    const int column = m_model->fieldIndex(m_findField);
    // Every row is loaded before the linear search. Only the typed text is trimmed, and the match
    // must be exact.
    fetchAllRows();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->data(m_model->index(row, column), Qt::EditRole).toString() == wanted) {
            setCurrentRow(row);
            return;
        }
    }
    m_context.prompter().warn(NotFoundMessage);
}

void RecordWindow::print()
{
    GridPrinter printer(*m_grid);
    // Each print builds a fresh printer and copies in the window's settings.
    printer.settings() = m_print;
    printer.preview(this);
}

void RecordWindow::closeWindow()
{
    // Inside an MDI area, the sub-window is closed so its frame goes as well.
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
        subWindow->close();
    else
        close();
}

// However the window is closed (F12, the close box, the program's exit), a row being added or
// modified is not dropped without asking.
void RecordWindow::closeEvent(QCloseEvent *event)
{
    if (m_mode != Mode::Browse) {
        // Save and Discard try to end the edit; any other answer leaves it open.
        switch (m_context.prompter().askToSaveEdits()) {
        case PromptAnswer::Save:
            save();
            break;
        case PromptAnswer::Discard:
            undo();
            break;
        default:
            break;
        }
    }
    // Checked again after the answer: a save that failed a check, or any answer other than Save or
    // Discard, leaves the edit open, and the close is refused.
    if (m_mode != Mode::Browse) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace kirn
