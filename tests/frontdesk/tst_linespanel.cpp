/*
 * Checks that BillLinesPanel makes one tab for each LineKind it is given and sends a bill's lines
 * through those kinds. The kinds tested are the stock ones from lineKinds, a ServiceLines kind
 * with an extra LineColumns piece, and a kind with its own page. Each test builds a
 * TestEnvironment, moves the kinds into the panel and shows a bill with showBill. It then drives
 * the grid model or the page's buttons, and checks the bill, the piece's own storage and the
 * linesChanged signal. The tests that open a bill end by showing no bill, because the optional
 * bill is declared after the panel and is destroyed first.
 */
#include "TestEnvironment.h"
#include "bill/Bill.h"
#include "pos/BillLinesPanel.h"
#include "pos/lines/LineKinds.h"
#include "pos/lines/ServiceLines.h"
#include "ui/DataGrid.h"

#include <QHash>
#include <QPushButton>
#include "ExactMoney.h"

#include <QtTest>

using namespace kirn;
using namespace kirn::frontdesk;
using kirn::test::TestEnvironment;

namespace {

PickedService service(const QString &id, double price)
{
    // Builds a picked service from an id and a price in yuan, converted by Money::fromYuan. The
    // name is a fixed prefix followed by the id, and the last two fields are the same for every
    // call.
    return PickedService{id, QStringLiteral("服务") + id, kirn::Money::fromYuan(price), QStringLiteral("01"), false};
}

// Columns another piece adds to the service lines: who did the work, kept by the piece itself.
class WorkerColumns final : public LineColumns
{
public:
    QList<GridColumn> columns() const override
    {
        return {GridColumn(QStringLiteral("Worker"), QStringLiteral("发型师"))};
    }
    QVariant value(const Bill &bill, int row, const QString &) const override
    {
        // Values are keyed by the line's lineId, not by the row, so a worker stays with its line
        // when rows before it are removed. A line with no worker set gives an empty string.
        return workers.value(bill.line(row).lineId);
    }
    bool isEditable(const Bill &, int, const QString &) const override { return true; }
    bool setValue(Bill &bill, int row, const QString &, const QVariant &value) override
    {
        // Every row is editable and every edit is accepted. The value is stored as text under the
        // line's id in the piece, not in the bill.
        workers.insert(bill.line(row).lineId, value.toString());
        return true;
    }

    // Public so that a test can read what the panel wrote through the piece.
    QHash<QString, QString> workers;
};

// A kind of its own on a second page: the bill's lines as a read-only list, added without a
// picker.
class ListedLines final : public LineKind
{
public:
    class Columns final : public LineColumns
    {
    public:
        QList<GridColumn> columns() const override
        {
            return {GridColumn(QStringLiteral("Name"), QStringLiteral("名称")),
                    GridColumn(QStringLiteral("Amount"), QStringLiteral("金额")).withFooterSum()};
        }
        QVariant value(const Bill &bill, int row, const QString &field) const override
        {
            // Any field other than Name gets the line's amount in yuan, and withFooterSum makes
            // the grid total that column in its footer.
            return field == QLatin1String("Name") ? QVariant(bill.line(row).serverName) : QVariant(bill.line(row).amount.toYuan());
        }
        // Both refuse, so the grid of this page cannot change a line.
        bool isEditable(const Bill &, int, const QString &) const override { return false; }
        bool setValue(Bill &, int, const QString &, const QVariant &) override { return false; }
    };

    // The kind owns its column set from construction onward.
    ListedLines() : LineKind(std::make_unique<Columns>()) {}
    LinePage page() const override
    {
        return {QStringLiteral("TabSheet2"), QStringLiteral("清单"), QStringLiteral("gridListed"),
                QStringLiteral("bntAddListed"), QStringLiteral("添加"), QStringLiteral("bntDelListed"),
                QStringLiteral("删除"), QString()};
    }
    // Counts every line of the bill, not only the lines this kind added, so this page and the
    // services page show the same rows.
    int rowCount(const Bill &bill) const override { return bill.lineCount(); }
    // Ignores the parent widget and adds a 25-yuan service without asking. Two calls give two
    // lines and a footer of 50.
    bool add(Bill &bill, QWidget *) override { return bill.addLine(service(QStringLiteral("L1"), 25)); }
    bool remove(Bill &bill, int row) override
    {
        // Records the row the panel asked for, so a test can check which row was removed.
        removed << row;
        return bill.removeLine(row);
    }

    QList<int> removed;
};

} // namespace

// The lines panel takes its kinds of line as pieces: a piece adds columns to a kind, a kind
// brings a page of its own, and the panel routes adding, editing and removing to them.
class TestLinesPanel : public QObject
{
    Q_OBJECT

private slots:
    void servicesAreThePanelsFirstKind()
    {
        TestEnvironment env;
        // lineKinds gives the front-desk kinds, services and then goods, and the panel makes one
        // tab for each.
        BillLinesPanel panel(env.context(), lineKinds(env.context(), PosMode::FrontDesk));
        QCOMPARE(panel.kindCount(), 2);
        QCOMPARE(panel.objectName(), QStringLiteral("PageControl1"));
        QCOMPARE(panel.tabText(0), QStringLiteral("服务消费 "));
        QCOMPARE(panel.grid(0)->objectName(), QStringLiteral("DBGridEh2"));
        QStringList fields;
        for (const GridColumn &c : panel.grid(0)->columns())
            fields << c.field;
        // The service's own columns, then who did the line.
        QCOMPARE(fields, (QStringList{"ServerID", "ServerName", "ServerPrice", "ServerNumber", "discount",
                                      "ServerSailPrcie", "Servermoney", "EmployeeID", "EmployeeName", "AssistantID",
                                      "Designated"}));
        // Without a bill nothing can be added or removed.
        panel.showBill(nullptr);
        QVERIFY(!panel.findChild<QPushButton *>(QStringLiteral("bntADDserver"))->isEnabled());
        QVERIFY(!panel.grid(0)->isEnabled());

        // Goods come second, with who sold them.
        QCOMPARE(panel.tabText(1), QStringLiteral("产品消费 "));
        QCOMPARE(panel.grid(1)->objectName(), QStringLiteral("DBGridGoods"));
        fields.clear();
        for (const GridColumn &c : panel.grid(1)->columns())
            fields << c.field;
        QCOMPARE(fields, (QStringList{"GoodsID", "GoodsName", "GoodsPrice", "GoodsNumber", "discount", "GoodsSailPrice",
                                      "Goodsmoney", "EmployeeID", "EmployeeName"}));
        QVERIFY(!panel.findChild<QPushButton *>(QStringLiteral("bntADDgoods"))->isEnabled());
    }

    void aPieceAddsColumnsToAKind()
    {
        TestEnvironment env;
        auto kind = std::make_unique<ServiceLines>(env.context(), PosMode::FrontDesk);
        auto workers = std::make_unique<WorkerColumns>();
        WorkerColumns *worker = workers.get();
        // The piece is added before the kind moves into the panel. The raw pointer kept above
        // stays usable because the kind owns the piece and the panel owns the kind.
        kind->addColumns(std::move(workers));
        std::vector<std::unique_ptr<LineKind>> kinds;
        kinds.push_back(std::move(kind));
        BillLinesPanel panel(env.context(), std::move(kinds));
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        QVERIFY(bill);
        panel.showBill(&*bill);
        QSignalSpy changed(&panel, &BillLinesPanel::linesChanged);
        // addLine runs the callback on the shown bill, and a successful add emits linesChanged
        // once.
        QVERIFY(panel.addLine(0, [](Bill &b) { return b.addLine(service(QStringLiteral("S1"), 40)); }));
        QCOMPARE(changed.count(), 1);
        DataGrid *grid = panel.grid(0);
        // Seven columns come before the piece's column, so the piece's column is appended after
        // the kind's own.
        QCOMPARE(grid->columnOf("Worker"), 7);
        QAbstractItemModel *model = grid->model();
        // The piece's column is edited by the piece, the bill's columns by the bill.
        QVERIFY(model->setData(model->index(0, grid->columnOf("Worker")), QStringLiteral("阿杰")));
        QCOMPARE(worker->workers.value(bill->line(0).lineId), QStringLiteral("阿杰"));
        QCOMPARE(grid->value(0, QStringLiteral("Worker")).toString(), QStringLiteral("阿杰"));
        // Changing the count reprices both the line and the bill header: 3 × 40 = 120.
        QVERIFY(model->setData(model->index(0, grid->columnOf("ServerNumber")), 3));
        KIRN_COMPARE_EXACT(bill->line(0).amount, 120.0);
        KIRN_COMPARE_EXACT(bill->header().money, 120.0);
        // One signal for the add and one for each of the two edits.
        QCOMPARE(changed.count(), 3);
        panel.showBill(nullptr);
    }

    void aKindBringsItsOwnPage()
    {
        TestEnvironment env;
        std::vector<std::unique_ptr<LineKind>> kinds = lineKinds(env.context(), PosMode::FrontDesk);
        auto listed = std::make_unique<ListedLines>();
        ListedLines *kind = listed.get();
        kinds.push_back(std::move(listed));
        BillLinesPanel panel(env.context(), std::move(kinds));
        // The two stock tabs plus the new kind's page.
        QCOMPARE(panel.count(), 3);
        QCOMPARE(panel.tabText(2), QStringLiteral("清单"));
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        panel.showBill(&*bill);
        auto *add = panel.findChild<QPushButton *>(QStringLiteral("bntAddListed"));
        auto *remove = panel.findChild<QPushButton *>(QStringLiteral("bntDelListed"));
        // A shown, unpaid bill enables the new page's buttons.
        QVERIFY(add->isEnabled() && remove->isEnabled());
        add->click();
        add->click();
        QCOMPARE(bill->lineCount(), 2);
        QCOMPARE(panel.grid(2)->rowCountOfResult(), 2);
        // Footer of column 1, the Amount column: 25 + 25 = 50.
        QCOMPARE(panel.grid(2)->footerText(1), QStringLiteral("50"));
        // The other page shows the same bill.
        QCOMPARE(panel.grid(0)->rowCountOfResult(), 2);
        // The current line only.
        panel.grid(2)->setCurrentRow(0);
        remove->click();
        // Only row 0 was passed to the kind, and the bill lost that one line.
        QCOMPARE(kind->removed, QList<int>{0});
        QCOMPARE(bill->lineCount(), 1);
        // Paying a zero amount settles the bill. The panel is told through billStateChanged, and
        // afterwards adding, removing and the grid are all off.
        QVERIFY(bill->payInCash(kirn::Money()));
        panel.billStateChanged();
        QVERIFY(!add->isEnabled() && !remove->isEnabled() && !panel.grid(2)->isEnabled());
        panel.showBill(nullptr);
    }
};

// QTEST_MAIN, because the panel is a widget and needs a QApplication.
QTEST_MAIN(TestLinesPanel)
#include "tst_linespanel.moc"
