/*
 * Times finding one goods by its barcode, on both generated shops, in two ways. The catalogue
 * lookup is an Action whose setup picks the best-selling barcode outside the timing and returns a
 * closure that asks GoodsCatalog for it. The picker benchmark opens a fresh Tfmbf_goods each round
 * with the timing paused, times only the scanner's keystrokes and Enter, then checks the result
 * and closes the picker, again paused. Its floor records once the statements that a scan sends
 * through StatementTrace. It then replays them each round on the same sqlite3 handle and reports
 * the rows read and the number of statements.
 */
#include "GoodsBenchmarks.h"

#include "ActionBenchmark.h"
#include "BenchShop.h"
#include "StatementTrace.h"
#include "WindowDriver.h"

#include "db/Database.h"
#include "picker/Tfmbf_goods.h"
#include "stock/GoodsCatalog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace kirn::bench {
namespace {

// The barcode of the goods sold most often over the shop's last month: the same goods in both
// shops, one of the 5,000 of the catalogue.
QString bestSellerBarcode(BenchShop &shop)
{
    QSqlQuery q(shop.db());
    // Lines are counted per goods over the 30 days up to the last day. Ties go to the lowest
    // GoodsID, so every run picks the same goods.
    if (!db::execBound(q,
                       QStringLiteral("SELECT g.GoodsBarcode FROM GoodsConsume l JOIN Consume b ON b.ConsumeID = l.ConsumeID"
                                      " JOIN Goods g ON g.GoodsID = l.GoodsID WHERE b.ConsumeDate >= ?"
                                      " GROUP BY g.GoodsID, g.GoodsBarcode ORDER BY count(*) DESC, g.GoodsID LIMIT 1"),
                       {shop.lastDay().addDays(-30).toString(QStringLiteral("yyyy-MM-dd"))})
        || !q.next()) {
        // The process exits rather than skipping, because every goods benchmark needs this
        // barcode.
        std::fprintf(stderr, "bench: the shop sold no goods in its last month\n");
        std::exit(1);
    }
    return q.value(0).toString();
}

// A barcode looked up in the catalogue, as a stock document takes a scanned barcode: the goods
// with its stock.
Action catalogueLookup(BenchShop::Which which)
{
    return {QStringLiteral("goods"), QStringLiteral("lookup by barcode in the catalogue"), which,
            [](BenchShop &shop) -> Action::Run {
                // The barcode query runs here in the setup, so the timed closure does only the
                // catalogue lookup.
                const QString barcode = bestSellerBarcode(shop);
                const QSqlDatabase db = shop.db();
                return [db, barcode] {
                    QString error;
                    const auto found = goods::GoodsCatalog(db).findByBarcode(barcode, &error);
                    // The barcode is compared as well as the presence of a result, so a lookup
                    // that returns other goods stops the run instead of timing the wrong work.
                    if (!found || found->barcode != barcode) {
                        std::fprintf(stderr, "bench: barcode %s not found %s\n", qPrintable(barcode), qPrintable(error));
                        std::exit(1);
                    }
                    // Reading the stock through DoNotOptimize keeps the lookup's result from being
                    // discarded.
                    benchmark::DoNotOptimize(found->stock);
                };
            }};
}

// The goods picker open on the whole catalogue (as F4 opens it from an empty goods box), shown.
std::unique_ptr<goods::Tfmbf_goods> openPicker(BenchShop &shop)
{
    auto picker = std::make_unique<goods::Tfmbf_goods>(shop.context(), QString());
    picker->show();
    // The picker's first listing settles here, inside a call that runPicker makes with the timing
    // paused.
    settle();
    return picker;
}

// A barcode scanner types the 13 digits into the picker's box and Enter: the picker lists the
// goods as the digits come and takes the goods of the barcode.
void scan(goods::Tfmbf_goods &picker, const QString &barcode)
{
    // The box is found by its object name, so the picker must keep that name for the keystrokes to
    // reach it.
    QLineEdit *box = picker.findChild<QLineEdit *>(QStringLiteral("edtfind"));
    for (const QChar digit : barcode) {
        // The key code is Key_0 plus the digit's value, so '7' gives Key_7. Each character must be
        // a decimal digit for the code to match the text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
        QApplication::sendEvent(box, &release);
    }
    // Enter is sent as a press only. settle then lets the picker finish taking the goods before
    // the timing stops.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    settle();
}

bool tookTheGoods(const goods::Tfmbf_goods &picker, const QString &barcode)
{
    // picked() is tested before it is dereferenced. A cancelled picker, an empty pick or other
    // goods all count as failure.
    return picker.result() == QDialog::Accepted && picker.picked() && picker.picked()->barcode == barcode;
}

// The same name follows "Ours/" and "Floor/", so the two figures line up.
const char *const PickerAction = "goods/picker: barcode scanned and Enter";

void runPicker(benchmark::State &state, BenchShop::Which which)
{
    BenchShop &shop = BenchShop::get(which);
    const QString barcode = bestSellerBarcode(shop);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<goods::Tfmbf_goods> picker = openPicker(shop);
        state.ResumeTiming();
        scan(*picker, barcode);
        state.PauseTiming();
        // The check runs before the reset because the picker is gone afterwards. A failure is
        // reported only after the timing resumes.
        const bool took = tookTheGoods(*picker, barcode);
        picker.reset();
        settle();
        state.ResumeTiming();
        if (!took) {
            state.SkipWithError("the picker did not take the scanned goods");
            return;
        }
    }
}

void runPickerFloor(benchmark::State &state, BenchShop::Which which)
{
    BenchShop &shop = BenchShop::get(which);
    sqlite3 *db = shop.handle();
    if (!db) {
        state.SkipWithError("the connection has no sqlite3 handle");
        return;
    }
    const QString barcode = bestSellerBarcode(shop);
    QList<TracedStatement> statements;
    {
        // The picker opens before the trace starts, so only the scan's statements are recorded.
        // They are copied out before the trace leaves the block.
        std::unique_ptr<goods::Tfmbf_goods> picker = openPicker(shop);
        StatementTrace trace(db);
        scan(*picker, barcode);
        if (!tookTheGoods(*picker, barcode)) {
            state.SkipWithError("the picker did not take the scanned goods");
            return;
        }
        statements = trace.statements();
    }
    // The picker was destroyed at the end of the block. Settling here keeps its teardown out of
    // the first timed replay.
    settle();
    long rows = 0;
    std::string error;
    for (auto _ : state) {
        // A negative count is taken as failure, with the message in `error`.
        rows = replay(db, statements, &error);
        if (rows < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    // The row count is the last round's. Each round replays the same statements.
    state.counters["rows"] = double(rows);
    state.counters["statements"] = double(statements.size());
}

} // namespace

void registerGoodsBenchmarks()
{
    for (const BenchShop::Which which : {BenchShop::OneYear, BenchShop::TenYears}) {
        registerAction(catalogueLookup(which));
        // The suffix gives names such as "Ours/goods/picker: barcode scanned and Enter/1y".
        const std::string shop = which == BenchShop::OneYear ? "1y" : "10y";
        benchmark::RegisterBenchmark((std::string("Ours/") + PickerAction + "/" + shop).c_str(),
                                     [which](benchmark::State &state) { runPicker(state, which); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Floor/") + PickerAction + "/" + shop).c_str(),
                                     [which](benchmark::State &state) { runPickerFloor(state, which); })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace kirn::bench
