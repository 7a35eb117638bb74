#include "FrontDeskBenchmarks.h"

#include "BenchShop.h"

#include "app/AppContext.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "db/Database.h"
#include "pos/MemberPanel.h"
#include "member/MemberRepository.h"
#include "pos/PosWindow.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace kirn::bench {
namespace {

using frontdesk::Bill;

// Every question answered with its first button (OK, Yes or Save), no message box.
class SilentPrompter final : public Prompter
{
public:
    PromptAnswer present(const Prompt &prompt) override { return affirmative(prompt.buttons); }
};

class NoDesktop final : public Desktop
{
public:
    bool startCalculator() override { return false; }
    bool startTextEditor() override { return false; }
    bool openFile(const QString &) override { return false; }
    QString lastFailure() const override { return {}; }
    std::optional<QString> chooseOpenFile(QWidget *, const QString &, const QString &) override { return {}; }
    std::optional<QString> chooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QString> chooseFolder(QWidget *, const QString &) override { return {}; }
    QString documentsFolder() const override { return QDir::tempPath(); }
};

// The cashier's program on the generated shop, at ten in the morning of its last day.
class FrontDesk
{
public:
    static FrontDesk &instance()
    {
        static FrontDesk desk;
        return desk;
    }
    AppContext &context() { return *m_context; }
    // A member of the shop with a usable card and a password ("123").
    QString card() const { return QStringLiteral("%1").arg(100000 + BenchShop::instance().size().members / 2); }

    // The window the operations after opening work in, opened once.
    frontdesk::Tfmpos_tem &window()
    {
        if (!m_window)
            m_window = std::make_unique<frontdesk::Tfmpos_tem>(context());
        return *m_window;
    }
    // Windows go before the application does.
    void releaseWindows() { m_window.reset(); }

private:
    FrontDesk()
        : m_clock(QDateTime(BenchShop::instance().lastDay(), QTime(10, 0)))
    {
        m_context = std::make_unique<AppContext>(m_home.path(), m_prompter, m_clock, m_desktop,
                                                 BenchShop::instance().db().connectionName());
        m_context->reloadParameters();
        m_context->loggedInOperator().loginName = QStringLiteral("店长");
        QSqlQuery q(BenchShop::instance().db());
        db::execBound(q, QStringLiteral("UPDATE Member SET MemberPassword = ? WHERE MemberCardID = ?"),
                      {QStringLiteral(";<="), card()});
    }
    QTemporaryDir m_home;
    SilentPrompter m_prompter;
    FixedClock m_clock;
    NoDesktop m_desktop;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<frontdesk::Tfmpos_tem> m_window;
};

sqlite3 *handle()
{
    const QVariant h = BenchShop::instance().db().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

// The statements (with their values written in) the connection runs while recording.
class StatementRecorder
{
public:
    StatementRecorder() { sqlite3_trace_v2(handle(), SQLITE_TRACE_STMT, &StatementRecorder::traced, this); }
    ~StatementRecorder() { sqlite3_trace_v2(handle(), 0, nullptr, nullptr); }
    QStringList statements;

private:
    static int traced(unsigned type, void *self, void *statement, void *text)
    {
        // Statements inside triggers are reported as comments; only the top-level ones count.
        if (type != SQLITE_TRACE_STMT || (text && qstrncmp(static_cast<const char *>(text), "--", 2) == 0))
            return 0;
        char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        static_cast<StatementRecorder *>(self)->statements << QString::fromUtf8(expanded);
        sqlite3_free(expanded);
        return 0;
    }
};

// Runs recorded statements through the C API, reading every row and column.
void replay(sqlite3 *db, const QList<QByteArray> &statements)
{
    for (const QByteArray &sql : statements) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench: %s in %s\n", sqlite3_errmsg(db), sql.constData());
            std::exit(1);
        }
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
                case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(stmt, c)); break;
                default: break;
                }
            }
        }
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "bench: %s in %s\n", sqlite3_errmsg(db), sql.constData());
            std::exit(1);
        }
        sqlite3_finalize(stmt);
    }
}

QList<QByteArray> utf8(const QStringList &statements)
{
    QList<QByteArray> out;
    for (const QString &s : statements)
        out << s.toUtf8();
    return out;
}

// One front-desk operation: `setUp` prepares an iteration outside the timing and hands back the
// operation; `restore` (outside the timing) undoes what a replay of the recorded statements
// would otherwise repeat (rows inserted under fixed keys).
struct Operation
{
    QString name;
    std::function<std::function<void()>()> setUp;
    std::function<QStringList(const QStringList &)> restoreAfterReplay = {};
};

// The statements one run of the operation sends, recorded once.
QStringList record(const Operation &op)
{
    const std::function<void()> run = op.setUp();
    StatementRecorder recorder;
    run();
    return recorder.statements;
}

void runOperation(benchmark::State &state, const Operation &op)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::function<void()> run = op.setUp();
        state.ResumeTiming();
        run();
    }
}

void runFloor(benchmark::State &state, const Operation &op)
{
    sqlite3 *db = handle();
    if (!db) {
        state.SkipWithError("the connection has no sqlite3 handle");
        return;
    }
    const QStringList recorded = record(op);
    const QList<QByteArray> statements = utf8(recorded);
    const QList<QByteArray> restore = op.restoreAfterReplay ? utf8(op.restoreAfterReplay(recorded)) : QList<QByteArray>{};
    // The recorded run itself wrote those rows: take them out before the first replay.
    replay(db, restore);
    for (auto _ : state) {
        replay(db, statements);
        if (!restore.isEmpty()) {
            state.PauseTiming();
            replay(db, restore);
            state.ResumeTiming();
        }
    }
    state.counters["statements"] = double(statements.size());
}

frontdesk::PickedService aService()
{
    return {QStringLiteral("0007"), QStringLiteral("服务7"), 50, QStringLiteral("01"), false};
}

// A member bill of the bench member with one line, written, ready to pay.
std::optional<Bill> openMemberBill()
{
    AppContext &context = FrontDesk::instance().context();
    QString error;
    const auto member = frontdesk::MemberRepository(context.database())
                            .findByCard(FrontDesk::instance().card(), frontdesk::MemberRepository::Usable::Any, &error);
    std::optional<Bill> bill = member ? Bill::openForMember(context, member->billMember()) : std::nullopt;
    if (!bill || !bill->addLine(aService())) {
        std::fprintf(stderr, "bench: cannot open a member bill\n");
        std::exit(1);
    }
    return bill;
}

QList<Operation> operations()
{
    QList<Operation> ops;
    // The window as the menu opens it: payment types, today's bills with their footer, the
    // newest bill with its lines and member.
    ops.append({QStringLiteral("open the POS window"), [] {
                    return std::function<void()>([] {
                        frontdesk::Tfmpos_tem window(FrontDesk::instance().context());
                        QCoreApplication::processEvents();
                    });
                }});
    // A card number typed and Enter: the member found, balance and totals brought in line with
    // the card's movements, the low-balance check.
    ops.append({QStringLiteral("member lookup"), [] {
                    return std::function<void()>([w = &FrontDesk::instance().window()] {
                        w->memberPanel()->cardBox()->setText(FrontDesk::instance().card());
                        emit w->memberPanel()->lookupRequested();
                    });
                }});
    // A service added to the current bill: priced, the header saved, the list refreshed.
    ops.append({QStringLiteral("add a line"), [] {
                    frontdesk::Tfmpos_tem &w = FrontDesk::instance().window();
                    // The newest bill, current in the window, is an open member bill.
                    if (!w.currentBill() || w.currentBill()->isPaid()) {
                        FrontDesk::instance().releaseWindows();
                        openMemberBill();
                    }
                    return std::function<void()>([w = &FrontDesk::instance().window()] { w->addService(aService()); });
                }});
    // A member card payment confirmed: the line, the bill and the member row in one transaction.
    ops.append({QStringLiteral("checkout commit"),
                 [] {
                     auto bill = std::make_shared<Bill>(*openMemberBill());
                     auto checkout = std::make_shared<frontdesk::Checkout>(FrontDesk::instance().context(), *bill);
                     checkout->prepare();
                     return std::function<void()>([bill, checkout] {
                         frontdesk::PaymentRequest request;
                         request.passwordChecked = true;
                         request.amountAfterDiscount = bill->header().money;
                         if (!checkout->pay(request)) {
                             std::fprintf(stderr, "bench: checkout failed\n");
                             std::exit(1);
                         }
                     });
                 },
                 // The replayed payment inserts the same line again: take it out between rounds.
                 [](const QStringList &recorded) {
                     QStringList undo;
                     for (const QString &sql : recorded) {
                         if (!sql.startsWith(QLatin1String("INSERT INTO ServerConsume")))
                             continue;
                         const int at = sql.indexOf(QLatin1String("VALUES ('"));
                         const QString id = sql.mid(at + 9, 10);
                         undo << QStringLiteral("DELETE FROM ServerConsume WHERE ServerconsumeID = '%1'").arg(id);
                     }
                     return undo;
                 }});
    return ops;
}

} // namespace

void registerFrontDeskBenchmarks()
{
    for (const Operation &op : operations()) {
        auto *run = benchmark::RegisterBenchmark(("BM_FrontDesk/" + op.name).toStdString().c_str(),
                                                 [op](benchmark::State &state) { runOperation(state, op); });
        run->Unit(benchmark::kMillisecond);
        // Each round adds a line to the same bill: a fixed number keeps the bill a plausible size.
        if (op.name == QLatin1String("add a line"))
            run->Iterations(300);
        benchmark::RegisterBenchmark(("BM_FrontDeskFloor/" + op.name).toStdString().c_str(),
                                     [op](benchmark::State &state) { runFloor(state, op); })
            ->Unit(benchmark::kMillisecond);
    }
}

void releaseFrontDesk()
{
    FrontDesk::instance().releaseWindows();
}

} // namespace kirn::bench
