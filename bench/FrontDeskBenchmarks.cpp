#include "FrontDeskBenchmarks.h"

#include "BenchShop.h"

#include "app/AppContext.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "db/Database.h"
#include "pos/MemberPanel.h"
#include "member/MemberRepository.h"
#include "pos/PosWindow.h"
#include "windows/CardSale.h"
#include "windows/CardTopUp.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace kirn::bench {
namespace {

using frontdesk::Bill;

// The cashier's program on one generated shop, on its last day.
class FrontDesk
{
public:
    static FrontDesk &of(BenchShop::Which which)
    {
        static std::map<BenchShop::Which, std::unique_ptr<FrontDesk>> desks;
        auto &desk = desks[which];
        if (!desk)
            desk.reset(new FrontDesk(BenchShop::get(which)));
        return *desk;
    }
    static void releaseAll()
    {
        for (BenchShop::Which which : {BenchShop::OneYear, BenchShop::TenYears})
            of(which).m_window.reset();
    }

    BenchShop &shop() { return m_shop; }
    AppContext &context() { return m_shop.context(); }
    // A member of the shop with a busy history and money on the card, password "123".
    QString card() const { return m_shop.busyCard(); }

    // The window the operations after opening work in, opened once.
    frontdesk::Tfmpos_tem &window()
    {
        if (!m_window)
            m_window = std::make_unique<frontdesk::Tfmpos_tem>(context());
        return *m_window;
    }
    // Windows go before the application does.
    void releaseWindow() { m_window.reset(); }

private:
    // Hundreds of card payments follow: the member tops up generously the day before, as a
    // movement, so that the balance of record still equals the card's movements.
    explicit FrontDesk(BenchShop &shop) : m_shop(shop)
    {
        QSqlQuery q(shop.db());
        const QString dayBefore = shop.lastDay().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        if (!db::execBound(q, QStringLiteral("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Card_AddReduceDate,"
                                             " Card_AddReduceMoney, RewardMoney, Addcent, paytype, Card_AddReduceOperateName)"
                                             " VALUES ('CZBENCH', ?, ?, 100000, 0, 0, '现金', '店长')"),
                           {card(), dayBefore})
            || !db::execBound(q, QStringLiteral("UPDATE Member SET MemberPassword = ?, MemberRemainSuM = MemberRemainSuM + 100000"
                                                " WHERE MemberCardID = ?"),
                              {QStringLiteral(";<="), card()})) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastError().text()));
            std::exit(1);
        }
    }
    BenchShop &m_shop;
    std::unique_ptr<frontdesk::Tfmpos_tem> m_window;
};


// The statements (with their values written in) the connection runs while recording.
class StatementRecorder
{
public:
    explicit StatementRecorder(sqlite3 *db) : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementRecorder::traced, this);
    }
    ~StatementRecorder() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    QStringList statements;

private:
    sqlite3 *m_db;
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

// One front-desk or card operation: `setUp` prepares an iteration outside the timing and hands
// back the operation; `restore` (outside the timing) undoes what a replay of the recorded
// statements would otherwise repeat (rows inserted under fixed keys).
struct Operation
{
    QString group;
    QString name;
    std::function<std::function<void()>(FrontDesk &)> setUp;
    std::function<QStringList(const QStringList &)> restoreAfterReplay = {};
};

// The statements one run of the operation sends, recorded once.
QStringList record(const Operation &op, FrontDesk &desk)
{
    const std::function<void()> run = op.setUp(desk);
    StatementRecorder recorder(desk.shop().handle());
    run();
    return recorder.statements;
}

void runOperation(benchmark::State &state, const Operation &op, BenchShop::Which which)
{
    FrontDesk &desk = FrontDesk::of(which);
    for (auto _ : state) {
        state.PauseTiming();
        const std::function<void()> run = op.setUp(desk);
        state.ResumeTiming();
        run();
    }
}

void runFloor(benchmark::State &state, const Operation &op, BenchShop::Which which)
{
    FrontDesk &desk = FrontDesk::of(which);
    sqlite3 *db = desk.shop().handle();
    if (!db) {
        state.SkipWithError("the connection has no sqlite3 handle");
        return;
    }
    const QStringList recorded = record(op, desk);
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

// Statements that take out again the rows the recorded statements inserted into `tables`: each
// row by the first column of its INSERT.
QStringList undoInserts(const QStringList &recorded, const QStringList &tables)
{
    static const QRegularExpression insert(
        QStringLiteral("^INSERT INTO (\\w+) \\((\\w+)[,)].*?VALUES \\(('(?:[^']|'')*'|[^,)]+)"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList undo;
    for (const QString &sql : recorded) {
        const QRegularExpressionMatch m = insert.match(sql);
        if (m.hasMatch() && tables.contains(m.captured(1)))
            undo << QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(m.captured(1), m.captured(2), m.captured(3));
    }
    return undo;
}

frontdesk::PickedService aService()
{
    return {QStringLiteral("0101"), QStringLiteral("洗剪吹"), Money::fromCents(38'00), QStringLiteral("01"), false};
}

// A member bill of the bench member with one line, written, ready to pay.
std::optional<Bill> openMemberBill(FrontDesk &desk)
{
    AppContext &context = desk.context();
    QString error;
    const auto member = frontdesk::MemberRepository(context.database())
                            .findByCard(desk.card(), frontdesk::MemberRepository::Usable::Any, &error);
    std::optional<Bill> bill = member ? Bill::openForMember(context, member->billMember()) : std::nullopt;
    if (!bill || !bill->addLine(aService())) {
        std::fprintf(stderr, "bench: cannot open a member bill\n");
        std::exit(1);
    }
    return bill;
}

Operation memberCardCheckout(const QString &name, bool withStylists)
{
    return {QStringLiteral("front desk"), name,
            [withStylists](FrontDesk &desk) {
                auto bill = std::make_shared<Bill>(*openMemberBill(desk));
                // A director asked for by name, with an assistant.
                if (withStylists && !bill->setStaff(0, QStringLiteral("D01"), QStringLiteral("A01"), true)) {
                    std::fprintf(stderr, "bench: cannot name the line's stylists\n");
                    std::exit(1);
                }
                auto checkout = std::make_shared<frontdesk::Checkout>(desk.context(), *bill);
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
            // The replayed payment inserts the same line again: take it out between rounds (the
            // payment itself takes the bill's earlier commission rows first).
            [](const QStringList &recorded) { return undoInserts(recorded, {QStringLiteral("ServerConsume")}); }};
}

QList<Operation> operations()
{
    QList<Operation> ops;
    // The window as the menu opens it: payment types, today's bills with their footer, the
    // newest bill with its lines and member.
    ops.append({QStringLiteral("front desk"), QStringLiteral("open the POS window"), [](FrontDesk &desk) {
                    return std::function<void()>([&desk] {
                        frontdesk::Tfmpos_tem window(desk.context());
                        QCoreApplication::processEvents();
                    });
                }});
    // A card number typed and Enter: the member found, balance and totals brought in line with
    // the card's movements, the low-balance check.
    ops.append({QStringLiteral("front desk"), QStringLiteral("member lookup"), [](FrontDesk &desk) {
                    return std::function<void()>([w = &desk.window(), card = desk.card()] {
                        w->memberPanel()->cardBox()->setText(card);
                        emit w->memberPanel()->lookupRequested();
                    });
                }});
    // A service added to the current bill: priced, the header saved, the list refreshed.
    ops.append({QStringLiteral("front desk"), QStringLiteral("add a line"), [](FrontDesk &desk) {
                    frontdesk::Tfmpos_tem &w = desk.window();
                    // The newest bill, current in the window, is an open member bill.
                    if (!w.currentBill() || w.currentBill()->isPaid()) {
                        desk.releaseWindow();
                        openMemberBill(desk);
                    }
                    return std::function<void()>([w = &desk.window()] { w->addService(aService()); });
                }});
    // A member card payment confirmed: the line, the bill and the member row in one transaction;
    // with stylists, the line's performance and commission for the stylist and the assistant too.
    ops.append(memberCardCheckout(QStringLiteral("member card checkout commit"), false));
    ops.append(memberCardCheckout(QStringLiteral("member card checkout commit with stylists"), true));
    // A walk-in bill with one line paid in cash: the lines, the bill and its payment in one
    // transaction.
    ops.append({QStringLiteral("front desk"), QStringLiteral("walk-in checkout commit"),
                 [](FrontDesk &desk) {
                     std::optional<Bill> opened = Bill::openWalkIn(desk.context());
                     if (!opened || !opened->addLine(aService())) {
                         std::fprintf(stderr, "bench: cannot open a walk-in bill\n");
                         std::exit(1);
                     }
                     auto bill = std::make_shared<Bill>(*opened);
                     auto checkout = std::make_shared<frontdesk::Checkout>(desk.context(), *bill);
                     checkout->prepare();
                     return std::function<void()>([bill, checkout] {
                         if (!checkout->pay(frontdesk::PaymentRequest{})) {
                             std::fprintf(stderr, "bench: walk-in checkout failed\n");
                             std::exit(1);
                         }
                     });
                 },
                 [](const QStringList &recorded) { return undoInserts(recorded, {QStringLiteral("ServerConsume")}); }});
    // "充值" for the busy member found by his card: the top-up row, the member's balance,
    // debt and points and the log line in one transaction.
    ops.append({QStringLiteral("cards"), QStringLiteral("top-up commit"),
                 [](FrontDesk &desk) {
                     auto topUp = std::make_shared<cards::CardTopUp>(desk.context());
                     const std::optional<cards::TopUpMember> member = topUp->findMember(desk.card());
                     if (!member) {
                         std::fprintf(stderr, "bench: no member to top up\n");
                         std::exit(1);
                     }
                     return std::function<void()>([topUp, member = *member] {
                         cards::TopUpForm form;
                         form.amount = form.repeatedAmount = QStringLiteral("200");
                         form.reward = QStringLiteral("20");
                         form.points = QStringLiteral("0");
                         form.payType = QStringLiteral("现金");
                         if (!topUp->topUp(member, form)) {
                             std::fprintf(stderr, "bench: top-up failed\n");
                             std::exit(1);
                         }
                     });
                 },
                 [](const QStringList &recorded) { return undoInserts(recorded, {QStringLiteral("Card_AddReduce")}); }});
    // "售卡" for a new card number: the number checked, the card, the member and the sale rows
    // in one transaction.
    ops.append({QStringLiteral("cards"), QStringLiteral("card sale commit"),
                 [](FrontDesk &desk) {
                     static int sold = 0;
                     auto sale = std::make_shared<cards::CardSale>(desk.context());
                     const QStringList types = sale->cardTypeNames();
                     if (types.isEmpty()) {
                         std::fprintf(stderr, "bench: the shop has no card type\n");
                         std::exit(1);
                     }
                     cards::SaleForm form;
                     form.cardNumber = QStringLiteral("BS%1").arg(++sold, 6, 10, QLatin1Char('0'));
                     form.typeName = types.first();
                     form.listPrice = QStringLiteral("600");
                     form.salePrice = form.usableAmount = QStringLiteral("500");
                     form.owed = QStringLiteral("0");
                     form.payType = QStringLiteral("现金");
                     return std::function<void()>([sale, form] {
                         if (!sale->sell(form)) {
                             std::fprintf(stderr, "bench: card sale failed\n");
                             std::exit(1);
                         }
                     });
                 },
                 [](const QStringList &recorded) {
                     return undoInserts(recorded, {QStringLiteral("ICcard"), QStringLiteral("Member"), QStringLiteral("CardSailer")});
                 }});
    return ops;
}

} // namespace

void registerFrontDeskBenchmarks()
{
    for (const BenchShop::Which which : {BenchShop::OneYear, BenchShop::TenYears}) {
        const QString shop = which == BenchShop::OneYear ? QStringLiteral("1y") : QStringLiteral("10y");
        for (const Operation &op : operations()) {
            const QString name = QStringLiteral("%1/%2/%3").arg(op.group, op.name, shop);
            auto *run = benchmark::RegisterBenchmark(("Ours/" + name).toStdString().c_str(),
                                                     [op, which](benchmark::State &state) { runOperation(state, op, which); });
            run->Unit(benchmark::kMillisecond);
            auto *floor = benchmark::RegisterBenchmark(("Floor/" + name).toStdString().c_str(),
                                                       [op, which](benchmark::State &state) { runFloor(state, op, which); });
            floor->Unit(benchmark::kMillisecond);
            // Each round adds a line to the same bill: a fixed number keeps the bill a plausible size.
            if (op.name == QLatin1String("add a line"))
                run->Iterations(300);
            // A commit waits for the disk far longer than it computes; the number of rounds, left
            // to the processor time, would take minutes of waiting.
            if (op.name.contains(QLatin1String("commit"))) {
                run->Iterations(200);
                floor->Iterations(200);
            }
        }
    }
}

void releaseFrontDesk()
{
    FrontDesk::releaseAll();
}

} // namespace kirn::bench
