#pragma once

#include "queries/ReportQuery.h"
#include "ui/DataGrid.h"
#include "ui/GridPrinter.h"
#include "windows/ShopFilter.h"

#include <QWidget>

#include <optional>

class QDateEdit;
class QGroupBox;
class QPushButton;

namespace kirn {
class AppContext;
}

namespace kirn::reports {

// What every report window shares: the application context, a call on every activation, date
// edits in the database's form, grids that show the busy cursor while their statement runs and
// report its failure, the grid print preview and the card reader's "读卡".
class ReportWindow : public QWidget
{
    Q_OBJECT

public:
    ~ReportWindow() override;

    // Closes the window (and the sub-window around it); closing frees it.
    void closeWindow();

    // The shop list of a chain; null in a window without one.
    ShopFilter *shopFilter() const { return m_shops; }

protected:
    ReportWindow(AppContext &context, const QString &caption, QWidget *parent);

    AppContext &context() const { return m_context; }

    // Called when the window is first shown and every time it becomes the active window again.
    virtual void onActivated() {}

    // A field of a condition row: its label (empty: the widget alone) and the widget; a null
    // widget leaves a gap.
    struct ConditionField
    {
        QString label;
        QWidget *widget = nullptr;
    };
    // The box of the query's conditions (titled "查询条件" or as the window has it): the fields in
    // one row, a gap, then the buttons.
    QGroupBox *createConditionRow(const QString &title, const QList<ConditionField> &fields,
                                  const QList<QPushButton *> &buttons);
    // The window's layout: its centred title label "lbtitle" (when given), the conditions, then
    // the body, which takes the rest of the height.
    void layOut(const QString &panelTitle, QWidget *conditions, QWidget *body);

    // The shop list of a chain ("全部门店" and the shops with records), to be placed among the
    // conditions: read again at every activation, hidden while the records carry one shop.
    ShopFilter *createShopFilter();
    // The shop chosen now: its number, or empty for the whole chain (and without a list).
    QString chosenShop() const;
    // What the chosen shop adds to a printed or exported condition line (" 门店：" and the shop
    // as the list shows it); nothing for the whole chain.
    QString chosenShopText() const;

    QDateEdit *createDateEdit(const QString &objectName);
    QPushButton *createButton(const QString &caption, const QString &objectName);
    // A read-only report grid that reports empty sorts through the prompter.
    DataGrid *createGrid(const QString &objectName, const QList<GridColumn> &columns);
    // Today, from the application's clock.
    QDate today() const;

    // Runs a statement into the grid under the busy cursor. A failure is reported to the
    // operator with the driver's text and leaves the grid without a result.
    bool runQuery(DataGrid &grid, const ReportQuery &query);
    // The print preview of the grid with the given page header and lines.
    void previewGrid(DataGrid &grid, const GridPrintSettings &settings);

    // Whether the card reader is in use (the card layer is switched on and present).
    bool cardReaderInUse() const;
    // "读卡": the number of the card in the reader, released again; nothing when the reader is
    // not in use or no card could be read (the card layer has told the operator why).
    std::optional<QString> readCardNumber();

private:
    // Reads the shop list again; a failure is told to the operator and leaves the whole chain.
    void reloadShops();

    AppContext &m_context;
    ShopFilter *m_shops = nullptr;
};

// The "YYYY-MM-DD" range two date edits show.
DateRange rangeOf(const QDateEdit &from, const QDateEdit &to);

} // namespace kirn::reports
