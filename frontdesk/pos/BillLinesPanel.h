#pragma once

#include "pos/lines/LineKind.h"

#include <QTabWidget>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::frontdesk {

class Bill;
class LinesModel;

// The lines of the current bill, one page per kind of line (services today), each with its
// add and remove buttons, a hint and a grid whose cells edit the line through the bill. Lines
// can be added, edited and removed while the bill is open; a paid bill shows them only.
class BillLinesPanel final : public QTabWidget
{
    Q_OBJECT

public:
    BillLinesPanel(AppContext &context, std::vector<std::unique_ptr<LineKind>> kinds, QWidget *parent = nullptr);
    ~BillLinesPanel() override;

    // The bill whose lines are shown (nullptr: none); it must outlive its showing. The pages
    // take the state of the bill shown (usable while it is open), first with the first call.
    void showBill(Bill *bill);
    // The bill changed (paid, reopened, a line added or removed): the pages show it as it now
    // stands.
    void billStateChanged();
    // Adds a line to the open bill on the page of `kind` through `addition`, shows it as the
    // current line and tells that the lines changed; false when nothing was added.
    bool addLine(int kind, const std::function<bool(Bill &)> &addition);

    int kindCount() const { return int(m_pages.size()); }
    DataGrid *grid(int kind) const;
    // The first control of the pages, where the keyboard goes on from the bill's header.
    QWidget *firstControl() const;

signals:
    // A picker is about to open: what is typed into the bill's header goes to the bill first.
    void aboutToAdd();
    // A line was added, edited or removed: the bill's totals changed and its header was saved.
    void linesChanged();

private:
    struct Page
    {
        std::unique_ptr<LineKind> kind;
        LinesModel *model = nullptr;
        DataGrid *grid = nullptr;
        QPushButton *add = nullptr;
        QPushButton *remove = nullptr;
    };
    void buildPage(Page &page);
    void removeLine(Page &page);
    void applyState();
    bool isOpen() const;

    AppContext &m_context;
    std::vector<Page> m_pages;
    Bill *m_bill = nullptr;
};

} // namespace kirn::frontdesk
