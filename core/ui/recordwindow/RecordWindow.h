#pragma once

#include "ui/DataGrid.h"
#include "ui/GridPrinter.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class QAction;
class QDataWidgetMapper;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSqlTableModel;
class QVBoxLayout;

namespace kirn {

class AppContext;
class FunctionKeyBar;
class NumberEdit;

// The common pattern of every base-data window: one table in a read-only grid, an edit panel
// bound to the current row and a bar of eight actions that move the window between browsing,
// adding and modifying.
//
// A window derived from it only describes itself: its table, grid columns, bound edits, the key
// and name edits, the required fields with their messages, defaults for a new row, the Find
// prompt and column and, where it differs from printing the grid, Print. Everything else
// (modes, enabling, Save/Cancel/Delete/Find, messages, activation, the question before a window
// with unsaved edits closes) happens here.
class RecordWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Browse = 0, Adding = 1, Modifying = 2 };
    // Numbered as the actions of the bar; all of them run through execute().
    enum class Action { Save = 1, Undo, Add, Modify, Delete, Find, Print, Close };

    ~RecordWindow() override;

    Mode mode() const { return m_mode; }
    // True when the table had no row the last time the window returned to browsing.
    bool isTableEmpty() const { return m_tableEmpty; }
    QAction *action(Action action) const;
    DataGrid *grid() const { return m_grid; }
    QSqlTableModel *tableModel() const { return m_model; }
    int currentRow() const { return m_currentRow; }

    // Runs one action (the handler all eight actions share).
    void execute(Action action);
    // What every activation does: reopen the table and return to browsing. A window that is in
    // the middle of adding or modifying keeps the typed row instead.
    void activate();
    // How Print lays out the grid.
    const GridPrintSettings &printSettings() const { return m_print; }

protected:
    RecordWindow(AppContext &context, const QString &table, const QString &caption, QWidget *parent);

    AppContext &context() const { return m_context; }

    // --- describing the window (called from the derived constructor) --------------------
    void setPanelTitle(const QString &title);
    void setGridColumns(const QList<GridColumn> &columns);
    // A text edit bound to `field`, limited to `maxBytes` GBK bytes.
    QLineEdit *addTextEdit(const QString &label, const QString &objectName, const QString &field,
                           int maxBytes);
    // Any editor bound to `field` through its user property; `trailer` (a unit or a name label)
    // is placed to its right.
    void addEditor(const QString &label, QWidget *editor, const QString &field, QWidget *trailer = nullptr);
    // Binds an editor the window lays out itself (on a page of its own, for instance). Enter in
    // it moves the focus on unless `enterMovesFocus` is false (a memo takes its own lines).
    void bindEditor(QWidget *editor, const QString &field, bool enterMovesFocus = true);
    // A discount edit bound to `field` (0 to 100, followed by "%"); Save refuses a value outside
    // the bounds, whatever put it into the row.
    NumberEdit *addDiscountEdit(const QString &label, const QString &objectName, const QString &field);
    // A row of the edit panel that is not bound (a note, a page control).
    void addPanelWidget(QWidget *widget);
    // Controls that are usable only while adding or modifying.
    void addModeControl(QWidget *control);
    // The edits of the key and the name; Save requires both, trimmed, to be non-empty.
    void setKeyAndNameEdits(QWidget *keyEdit, QWidget *nameEdit,
                            const QString &keyMessage = QStringLiteral("代码不能为空!"),
                            const QString &nameMessage = QStringLiteral("名称不能为空!"));
    // The key edit (required, checked first) and the edit that takes the focus when modifying,
    // for windows that order the rest of their checks themselves.
    void setKeyEdit(QWidget *keyEdit, const QString &keyMessage, QWidget *modifyFocus);
    // Save refuses a row whose `field`, trimmed, is empty.
    void requireText(const QString &field, const QString &message, QWidget *focus);
    // Save refuses a row whose `field` holds a number outside [lowest, highest] (an empty value
    // passes; requireText makes a field required).
    void requireRange(const QString &field, double lowest, double highest, const QString &message,
                      QWidget *focus);
    void setFind(const QString &prompt, const QString &field);
    // Whether Save tells a repeated code apart from other database errors (the default).
    void setKeyViolationsToldApart(bool toldApart) { m_keyViolationsToldApart = toldApart; }
    // Page header of the grid printout (the window's caption unless set) and its margins.
    void setPrintHeader(const QStringList &lines) { m_print.centreText = lines; }
    void setPrintMarginsMm(double margins) { m_print.marginsMm = QMarginsF(margins, margins, margins, margins); }
    // Lines printed once above the grid.
    void setPrintLinesBeforeGrid(const QStringList &lines) { m_print.linesBeforeGrid = lines; }
    // Message when the table cannot be opened.
    void setOpenFailureMessage(const QString &message) { m_openFailureMessage = message; }

    // --- the current row --------------------------------------------------------------
    QVariant fieldValue(const QString &field) const;
    void setFieldValue(const QString &field, const QVariant &value);
    // A warning with the focus on the control to correct; for the windows' own checks.
    void refuse(const QString &message, QWidget *focus);

    // --- hooks --------------------------------------------------------------------------
    // Defaults of a new row (the row is current).
    virtual void fillNewRow() {}
    // Checks after the required fields; refuse() and return false to stop Save.
    virtual bool checkRow() { return true; }
    // Last changes to the row before it is posted.
    virtual void prepareRow() {}
    // Writes that belong with the row, run in the save's transaction just before the row is
    // posted: the save commits only when they and the row succeed. False (with the reason)
    // rolls everything back and keeps the typed row.
    virtual bool writeAlongsideRow(QString *error) { return true; }
    // Asked after the operator confirmed a delete; false (after telling why) keeps the row.
    virtual bool mayDelete() { return true; }
    // The current row changed (-1: there is none).
    virtual void showRow(int row) {}
    // Lists the edit panel offers (drop-downs), reloaded on every activation.
    virtual void reloadLookups() {}
    // Print: the grid through its print preview.
    virtual void print();
    // Why the current row must stay as it is (a row other parts of the program rely on): Modify
    // and Delete show the text and do nothing. Empty: the row may change.
    virtual QString changeRefusal() const { return {}; }

    void closeEvent(QCloseEvent *event) override;

private:
    QAction *createAction(Action action, const QString &objectName, const QString &caption,
                          Qt::Key key);
    void followGridSelection();
    void setMode(Mode mode);
    void updateActions();
    void setEditorWritable(QWidget *editor, bool writable);
    bool refuseChange();
    bool checkRanges();
    void clearEditors();
    bool reopenTable();
    void fetchAllRows();
    void setCurrentRow(int row);
    int rowOfKey(const QString &key) const;
    QString keyOfRow(int row) const;
    bool refuseWhileEditing();

    void add();
    void modify();
    void save();
    void undo();
    void remove();
    void find();
    void closeWindow();

    AppContext &m_context;
    QSqlTableModel *m_model;
    QDataWidgetMapper *m_mapper;
    DataGrid *m_grid;
    FunctionKeyBar *m_toolBar;
    QLabel *m_title;
    QVBoxLayout *m_panelLayout;
    QFormLayout *m_form;
    QList<QAction *> m_actions; // by action number - 1

    struct Requirement
    {
        QString field;
        QString message;
        QWidget *focus;
    };
    QList<Requirement> m_requirements;
    struct Range
    {
        QString field;
        double lowest;
        double highest;
        QString message;
        QWidget *focus;
    };
    QList<Range> m_ranges;
    QList<QWidget *> m_boundEditors;
    QList<QWidget *> m_modeControls;
    QWidget *m_keyEdit = nullptr;
    QWidget *m_nameEdit = nullptr;
    QString m_keyField;
    QString m_findPrompt;
    QString m_findField;
    GridPrintSettings m_print;
    QString m_openFailureMessage;
    bool m_keyViolationsToldApart = true;

    Mode m_mode = Mode::Browse;
    bool m_tableEmpty = true;
    int m_currentRow = -1;
    int m_hiddenRow = -1; // grid row of a row being added
    QString m_keyBeforeEditing;
    bool m_settingRow = false;
    QMetaObject::Connection m_gridSelection;
};

} // namespace kirn
