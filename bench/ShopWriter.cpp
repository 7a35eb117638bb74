#include "ShopWriter.h"

#include "text/Gbk.h"

#include <sqlite3.h>

#include <stdexcept>

namespace kirn::bench {
namespace {

// Every sqlite3 failure in this file becomes a std::runtime_error whose text is the given context
// followed by the connection's latest error message.
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// One cached statement per high-volume row kind; SlotCount is the size of m_statements.
enum Slot {
    CardSlot, StockCardSlot, CardSaleSlot, TopUpSlot, LogSlot, BillSlot, LineSlot, CommissionSlot, MemberSlot, GoodsSlot, GoodsMoveSlot,
    GoodsLineSlot, SlotCount
};

} // namespace

Statement::Statement(sqlite3 *db, const char *sql) : m_db(db)
{
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be stepped many times, which suits
    // the cached slots.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
        fail(db, sql);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, std::string_view text)
{
    // SQLITE_STATIC means SQLite does not copy the text, so the caller's buffer must stay alive
    // until step(); step clears the bindings straight afterwards. A default string_view has a null
    // data pointer, and SQLite binds that as SQL NULL.
    sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_STATIC);
}

void Statement::bind(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bind(int index, int value)
{
    sqlite3_bind_int(m_stmt, index, value);
}

void Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bind(int index, std::nullptr_t)
{
    sqlite3_bind_null(m_stmt, index);
}

void Statement::step()
{
    // Inserts only: SQLITE_ROW counts as a failure just as an error code does.
    const int rc = sqlite3_step(m_stmt);
    // Reset and clear before checking the result so that a cached statement is ready for its next
    // row, with no stale value left in an unbound parameter.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (rc != SQLITE_DONE)
        fail(m_db, sqlite3_sql(m_stmt));
}

ShopWriter::ShopWriter(const QString &file, int firstKeptDay, int cutIndex)
    : m_firstKeptDay(firstKeptDay), m_cutIndex(cutIndex), m_statements(SlotCount, nullptr)
{
    // Without SQLITE_OPEN_CREATE a missing file fails to open, so the schema file must already
    // exist.
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(m_db, "open");
    // A scratch file being filled: no journal, no waiting for the disk, room for the index sorts.
    exec("PRAGMA journal_mode = OFF");
    exec("PRAGMA synchronous = OFF");
    // A negative cache_size is in KiB: -262144 gives a 256 MiB page cache for the index rebuild in
    // finish().
    exec("PRAGMA cache_size = -262144");
    exec("PRAGMA temp_store = MEMORY");
    // Every later write, including the index drops and rebuilds, falls inside this transaction
    // until the COMMIT in finish().
    exec("BEGIN");
    // The rows go in faster without the secondary indexes; they are built again at the end.
    sqlite3_stmt *q = nullptr;
    // sql IS NOT NULL skips the automatic indexes behind UNIQUE and PRIMARY KEY constraints.
    // SQLite cannot drop those, and they have no SQL to replay.
    if (sqlite3_prepare_v2(m_db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1,
                           &q, nullptr) != SQLITE_OK)
        fail(m_db, "indexes");
    std::vector<std::string> names;
    while (sqlite3_step(q) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        m_indexes.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(q, 1)));
    }
    sqlite3_finalize(q);
    // The names are collected first and dropped only after the sqlite_master query is finalized,
    // so no drop runs while that read is still stepping.
    for (const std::string &name : names)
        exec(("DROP INDEX \"" + name + "\"").c_str());
}

ShopWriter::~ShopWriter()
{
    // Statements must be finalized before sqlite3_close, or the close fails as busy. After
    // finish() the slots and m_db are null, so nothing is freed twice.
    for (Statement *s : m_statements)
        delete s;
    if (m_db)
        sqlite3_close(m_db);
}

void ShopWriter::exec(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = std::string(sql) + ": " + (message ? message : "");
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

Statement &ShopWriter::statement(int slot, const char *sql)
{
    // Prepared lazily on first use. Only the first caller's SQL is kept, so every caller of a slot
    // must pass the same text; topUp and openingBalance share TopUpSlot with identical SQL for
    // that reason.
    Statement *&s = m_statements[size_t(slot)];
    if (!s)
        s = new Statement(m_db, sql);
    return *s;
}

void ShopWriter::serviceType(const char *id, const char *name)
{
    // Reference rows are few, so each one uses a temporary statement that is prepared and
    // finalized within the call.
    Statement(m_db, "INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES (?, ?)").run(id, name);
}

void ShopWriter::service(const char *id, const char *name, const char *type, int price, bool special)
{
    Statement(m_db, "INSERT INTO Server (ServerID, ServerName, SerTypeID, ServerPrice, tejia) VALUES (?, ?, ?, ?, ?)")
        .run(id, name, type, double(price), special ? 1 : 0);
}

void ShopWriter::cardType(const char *id, const char *name, int discount, int cent)
{
    Statement(m_db, "INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Goodsdis, Treatdis, Nursedis, Cent)"
                    " VALUES (?, ?, ?, 100, 100, 100, ?)")
        .run(id, name, double(discount), cent);
}

void ShopWriter::baseData()
{
    Statement(m_db, "UPDATE MyParameter SET PointID = '01', SysShopName = '丽人坊美发沙龙', SysShopAddress = '解放路88号',"
                    " SysShopTel = '0571-8888666', SysPrintTile = '丽人坊收银单', SysCent = 0")
        .run();
    // substr counts characters in UTF-8 text: "01普通会员" splits into ID "01" and the name from the
    // third character on.
    for (const char *level : {"01普通会员", "02VIP会员", "03钻石会员"})
        Statement(m_db, "INSERT INTO MemberGarden (MemberGardenID, MemberGardenName) VALUES (substr(?1, 1, 2), substr(?1, 3))")
            .run(level);
    Statement(m_db, "INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupAA, PowerGroupBB, PowerGroupCC,"
                    " PowerGroupDD, PowerGroupEE, PowerGroupFF, PowerGroupGG)"
                    " VALUES ('01', '店长', '1111', '1', '111', '1111', '1111111', '111', '111111'),"
                    " ('02', '收银员', '0000', '0', '110', '1111', '0000000', '000', '100000')")
        .run();
    // Both passwords are held in locals so the statically bound text stays valid while the insert
    // runs; they bind in VALUES order, manager first.
    const std::string manager = gbk::storedPasswordForm(QStringLiteral("1234")).toStdString();
    const std::string cashier = gbk::storedPasswordForm(QStringLiteral("1111")).toStdString();
    Statement(m_db, "INSERT INTO Operator (OperatorID, OperatorLoginName, OperatorPassword, OperatorPowerGroupID)"
                    " VALUES ('000001', '店长', ?, '01'), ('000002', '小美', ?, '02')")
        .run(manager, cashier);
}

void ShopWriter::employeeLevel(const char *id, const char *name)
{
    Statement(m_db, "INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES (?, ?)").run(id, name);
}

void ShopWriter::employee(const char *id, const char *name, const char *level, const char *hired)
{
    Statement(m_db, "INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID, EmployeeHireDate, EmployeeActive)"
                    " VALUES (?, ?, ?, ?, 1)")
        .run(id, name, level, hired);
}

void ShopWriter::commissionRule(const RuleRow &r)
{
    // A null text binds as NULL: "either" for level, role and code.
    auto orNull = [](const char *text) { return text ? std::string_view(text) : std::string_view(); };
    // A designated value of -1 becomes NULL through NULLIF, like the null texts, so the rule
    // matches either case.
    Statement(m_db, "INSERT INTO CommissionRule (RuleID, RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated,"
                    " RuleMode, RuleValue) VALUES (?1, ?2, ?3, ?4, ?5, NULLIF(?6, -1), ?7, ?8)")
        .run(r.id, r.target, orNull(r.code), orNull(r.level), orNull(r.role), r.designated, r.mode, r.value);
}

void ShopWriter::card(const std::string &card, const char *type, const std::string &date, int price, int cent)
{
    // The price fills the price, sale-price and usable-money columns alike. The card belongs to a
    // sold member card, unlike stockCard.
    statement(CardSlot, "INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice, ICcardSailPrice,"
                        " ICUseMoney, icown, ICcent, JMSID) VALUES (?, ?, ?, ?, ?, ?, 0, ?, '01')")
        .run(card, type, date, double(price), double(price), double(price), cent);
    ++m_figures.cards;
}

void ShopWriter::stockCard(const std::string &card, const char *type, const std::string &date, int price)
{
    // ICAddstock 1 with ISUSE 0 marks a card held in stock and not yet sold; it still counts in
    // figures.cards.
    statement(StockCardSlot, "INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice, ICcardSailPrice,"
                             " ICUseMoney, ICAddstock, ISUSE) VALUES (?, ?, ?, ?, ?, ?, 1, 0)")
        .run(card, type, date, double(price), double(price), double(price));
    ++m_figures.cards;
}

void ShopWriter::cardSale(const std::string &sk, const std::string &zd, const std::string &card,
                          const std::string &member, const std::string &date, const char *payType, const char *seller,
                          double commission)
{
    // An empty seller becomes NULL through NULLIF, so a sale with no seller has no Sailer1.
    statement(CardSaleSlot, "INSERT INTO CardSailer (SailCardID, ConsumeID, SailCardManID, CardID, MemberName,"
                            " Sailcarddate, paytype, Sailer1, Expound1) VALUES (?, ?, '', ?, ?, ?, ?, NULLIF(?, ''), ?)")
        .run(sk, zd, card, member, date, payType, seller, commission);
    ++m_figures.cardSales;
}

void ShopWriter::topUp(const std::string &cz, const std::string &card, const std::string &zd, const std::string &date,
                       int money, int reward, const char *payType, const char *operatorName, const char *seller,
                       double commission)
{
    // The amount and reward are whole units converted to REAL; the bill number zd links the top-up
    // to a Consume row.
    statement(TopUpSlot, "INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Consumeid, Card_AddReduceDate,"
                         " Card_AddReduceMoney, RewardMoney, Addcent, paytype, Card_AddReduceOperateName, sailer1, expound1,"
                         " JMSID) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, NULLIF(?, ''), ?, '01')")
        .run(cz, card, zd, date, double(money), double(reward), payType, operatorName, seller, commission);
    ++m_figures.topUps;
}

void ShopWriter::openingBalance(const std::string &cz, const std::string &card, const std::string &date, double money)
{
    // Same SQL as topUp so the two can share TopUpSlot. The binding has no bill (nullptr binds
    // NULL), cash paid by the manager, no reward, no seller and no commission.
    statement(TopUpSlot, "INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Consumeid, Card_AddReduceDate,"
                         " Card_AddReduceMoney, RewardMoney, Addcent, paytype, Card_AddReduceOperateName, sailer1, expound1,"
                         " JMSID) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, NULLIF(?, ''), ?, '01')")
        .run(cz, card, nullptr, date, money, 0.0, "现金", "店长", "", 0.0);
    ++m_figures.topUps;
}

void ShopWriter::log(const char *type, const char *operatorName, const std::string &date, const std::string &time,
                     const std::string &memo)
{
    statement(LogSlot, "INSERT INTO logrecord (logtype, logoperator, logdate, logtime, logmemo) VALUES (?, ?, ?, ?, ?)")
        .run(type, operatorName, date, time, memo);
    ++m_figures.logEntries;
}

void ShopWriter::bill(const BillRow &b)
{
    // The lambda changes nothing itself; empty strings become NULL through the NULLIF wrappers in
    // the SQL.
    auto textOrNull = [](const std::string &s) -> std::string_view { return s; };
    Statement &s = statement(BillSlot,
                             "INSERT INTO Consume (ConsumeID, CardID, ConsumeName, ConsumeDate, ConsumeBeginTime,"
                             " ConsumeEndTime, ConsumeMoney, ConsumeGoodsMoney, ConsumeServerMoney, ConsumeDiscount,"
                             " ConsumeTicket, ConsumeCash, PayTypeName, ConsumePayBoolean, OperatorID, Consumeflag, JMSID,"
                             " MemberCardNo)"
                             " VALUES (?1, NULLIF(?2, ''), ?3, ?4, ?5, NULLIF(?6, ''), ?7, ?8, ?9, ?10, 0, ?11, NULLIF(?12, ''),"
                             " ?13, ?14, ?15, '01', NULLIF(?16, ''))");
    // A member bill keeps the card of the member it was opened for, whatever paid it; every bill
    // carries the shop number of the desk that opened it.
    const double money = double(b.serviceCents + b.goodsCents) / 100.0;
    // Money is worked out from cents: 12000 + 3500 gives 155.0. Cash is the whole amount only for
    // a paid bill paid in cash, otherwise 0. Consumeflag is "1" exactly when a member card is set.
    s.run(b.id, textOrNull(b.cardId), b.name, b.date, b.begin, textOrNull(b.end), money, double(b.goodsCents) / 100.0,
          double(b.serviceCents) / 100.0, double(b.discount), b.paid && b.cashPaid ? money : 0.0, textOrNull(b.payType), b.paid ? 1 : 0, b.operatorGroup,
          b.memberCard.empty() ? "0" : "1", textOrNull(b.memberCard));
    ++m_figures.bills;
    // Unpaid bills count both as bills and as open bills.
    if (!b.paid)
        ++m_figures.openBills;
}

void ShopWriter::line(const LineRow &l)
{
    // The quantity is fixed at 1, so the line money fills both the sale-price and money columns.
    statement(LineSlot, "INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, ServerID, SerTypeID, ServerName,"
                        " ServerconDATE, ServerPrice, ServerNumber, discount, ServerSailPrcie, Servermoney, JMSID,"
                        " EmployeeID, AssistantID, Designated)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, '01', NULLIF(?, ''), NULLIF(?, ''), ?)")
        .run(l.id, l.billId, l.serviceId, l.typeId, l.serviceName, l.date, double(l.price), double(l.discount), l.money,
             l.money, l.stylist, l.assistant, l.designated ? 1 : 0);
    ++m_figures.lines;
}

void ShopWriter::lineCommission(const CommissionRow &k)
{
    // A rule ID of 0 becomes NULL, for commission rows that matched no rule.
    statement(CommissionSlot, "INSERT INTO LineCommission (ServerconsumeID, ConsumeID, EmployeeID, Role, Designated, PayKind,"
                              " Performance, Commission, CommissionDate, RuleID, JMSID)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULLIF(?, 0), '01')")
        .run(k.lineId, k.billId, k.employee, k.role, k.designated ? 1 : 0, k.payKind, k.performance, k.commission, k.date,
             k.ruleId);
    ++m_figures.commissionRows;
}

void ShopWriter::member(const MemberRow &m)
{
    // The password 1234 in its stored form.
    statement(MemberSlot, "INSERT INTO Member (MemberID, MemberName, MemberSex, MemberBrithday, MemberGardenID,"
                          " MemberCardID, MemberCardType, MemberPassword, MemberMemo1, MemberFristTime, MemberLasterTime,"
                          " MemberUseState, MemberRemainSuM, MemberCent, owemoney, MemberDiscount, MemberconGoodsdis,"
                          " MemberconTreatdis, MemberconNursedis, MemberConsumeCount, MemberConsumeAllMoney,"
                          " MemberServerConsumeMoney, MemberGoodsConsumeMoney)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?1, ?6, ';<=>', ?7, ?8, NULLIF(?9, ''), 1, ?10, ?11, 0, ?12,"
                          " 100, 100, 100, ?13, ?14, ?15, ?16)")
        .run(m.card, m.name, m.sex, m.birthday, m.level, m.typeName, m.mobile, m.joined, m.lastVisit, m.balance, m.cent,
             double(m.discount), m.visits, m.spent, m.serviceSpent, m.goodsSpent);
    // The card number fills both MemberID and MemberCardID through the repeated ?1; an empty last
    // visit is stored as NULL.
    ++m_figures.members;
}

void ShopWriter::goodsType(const char *id, const char *name)
{
    Statement(m_db, "INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName) VALUES (?, ?)").run(id, name);
}

void ShopWriter::goods(const GoodsRow &g)
{
    // Prices and costs are kept in cents and written as units: 6800 becomes 68.0.
    statement(GoodsSlot, "INSERT INTO Goods (GoodsID, GoodsName, GoodsTypeID, GoodsUnit, GoodsBarcode, GoodsPrice, GoodsCost,"
                         " GoodsReorder, GoodsActive) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)")
        .run(g.id, g.name, g.typeId, g.unit, g.barcode, double(g.priceCents) / 100.0, double(g.costCents) / 100.0,
             g.reorder);
    ++m_figures.goods;
}

void ShopWriter::goodsMove(const GoodsMoveRow &m)
{
    auto orNull = [](const std::string &s) -> std::string_view { return s; };
    // MoveMoney is cost times quantity: 2550 cents × 4 gives 102.0. Empty employee, supplier,
    // operator, memo or line fields are stored as NULL.
    statement(GoodsMoveSlot, "INSERT INTO GoodsMove (MoveKind, MoveDocID, MoveDate, GoodsID, MoveQuantity, MoveCost, MoveMoney,"
                             " EmployeeID, SupplierName, OperatorName, MoveMemo, GoodsconsumeID, JMSID)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''),"
                             " NULLIF(?, ''), '01')")
        .run(m.kind, m.docId, m.date, m.goodsId, m.quantity, double(m.costCents) / 100.0,
             double(m.costCents * m.quantity) / 100.0, orNull(m.employee), orNull(m.supplier), orNull(m.operatorName),
             orNull(m.memo), orNull(m.lineId));
    ++m_figures.goodsMoves;
}

void ShopWriter::goodsLine(const GoodsLineRow &l)
{
    const double price = double(l.priceCents) / 100.0;
    // The discount is fixed at 100 and the sale price equals the list price, so Goodsmoney is
    // price times number: 6800 cents × 2 gives 136.0.
    statement(GoodsLineSlot, "INSERT INTO GoodsConsume (GoodsconsumeID, ConsumeID, GoodsID, GoodsName, GoodsNumber, GoodsPrice,"
                             " GoodsSailPrice, discount, Goodsmoney, EmployeeID, JMSID)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, 100, ?, NULLIF(?, ''), '01')")
        .run(l.id, l.billId, l.goodsId, l.goodsName, l.number, price, price, double(l.priceCents * l.number) / 100.0,
             l.employee);
    ++m_figures.goodsLines;
}

void ShopWriter::goodsCounters(qint64 jh, qint64 ly, qint64 pd, qint64 bs, qint64 cp)
{
    // No WHERE clause, so every DJBH row takes these values. It writes other columns than
    // counters(), so the two calls can come in either order.
    Statement(m_db, "UPDATE DJBH SET SPJHD = ?, CPLYH = ?, PDDH = ?, BSDH = ?, CPXFD = ?").run(jh, ly, pd, bs, cp);
}

void ShopWriter::counters(qint64 zd, qint64 sk, qint64 cz, qint64 fw)
{
    // Writes the given values into XFLSD, KXSDH, CZDBH and FWXFD in every DJBH row.
    Statement(m_db, "UPDATE DJBH SET XFLSD = ?, KXSDH = ?, CZDBH = ?, FWXFD = ?").run(zd, sk, cz, fw);
}

ShopFigures ShopWriter::finish()
{
    // Cached statements are finalized first so the close below can succeed, and they are nulled so
    // the destructor skips them.
    for (Statement *&s : m_statements) {
        delete s;
        s = nullptr;
    }
    // The indexes are rebuilt in one pass over the full tables, inside the transaction and before
    // the COMMIT.
    for (const std::string &sql : m_indexes)
        exec(sql.c_str());
    exec("COMMIT");
    sqlite3_close(m_db);
    // With m_db null the destructor does not close again; no row method may be called after
    // finish().
    m_db = nullptr;
    return m_figures;
}

} // namespace kirn::bench
