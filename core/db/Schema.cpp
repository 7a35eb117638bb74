#include "db/Schema.h"

#include "db/Database.h"
#include "db/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

namespace kirn::schema {
namespace {

// Booleans are 0/1 integers; a value outside those is refused instead of being stored as a
// third meaning.
#define KIRN_BOOL(name) name " INTEGER DEFAULT 0 CHECK (" name " IN (0, 1))"
#define KIRN_REQUIRED_BOOL(name) name " INTEGER NOT NULL DEFAULT 0 CHECK (" name " IN (0, 1))"

const char *const VersionOneTables[] = {
    "CREATE TABLE Member ("
    " MemberID TEXT NOT NULL PRIMARY KEY,"
    " MemberName TEXT NOT NULL,"
    " MemberSex TEXT, MemberBrithday TEXT, MemberGardenID TEXT, MemberCardID TEXT,"
    " MemberCardType TEXT, MemberPassword TEXT, MemberPhono TEXT, MemberMemo1 TEXT,"
    " MemberPost TEXT, MemberAddress TEXT, MemberPicture TEXT, MBMEMO TEXT,"
    " MemberFristTime TEXT, MemberLasterTime TEXT,"
    " " KIRN_BOOL("MemberUseState") ","
    " MemberRemainSuM REAL DEFAULT 0, MemberCent INTEGER DEFAULT 0, owemoney REAL DEFAULT 0,"
    " MemberDiscount REAL DEFAULT 100, MemberconGoodsdis REAL DEFAULT 100,"
    " MemberconTreatdis REAL DEFAULT 100, MemberconNursedis REAL DEFAULT 100,"
    " MemberConsumeCount INTEGER DEFAULT 0, MemberConsumeAllMoney REAL DEFAULT 0,"
    " MemberServerConsumeMoney REAL DEFAULT 0, MemberGoodsConsumeMoney REAL DEFAULT 0,"
    " MemberWorksType TEXT, factmoney REAL, " KIRN_BOOL("MemberMemo2") ")",

    "CREATE TABLE MemberGarden ("
    " MemberGardenID TEXT NOT NULL PRIMARY KEY, MemberGardenName TEXT)",

    "CREATE TABLE ICcardType ("
    " ICcardTypeID TEXT NOT NULL PRIMARY KEY, ICcardTypeName TEXT NOT NULL,"
    " Normaldis REAL, Goodsdis REAL, Treatdis REAL, Nursedis REAL, Cent INTEGER, Expound REAL)",

    "CREATE TABLE ICcard ("
    " ICLicenseID TEXT NOT NULL PRIMARY KEY,"
    " ICcardTypeID TEXT NOT NULL,"
    " ICOutDate TEXT, ICcardPrice REAL NOT NULL DEFAULT 0, ICcardSailPrice REAL NOT NULL DEFAULT 0,"
    " ICUseMoney REAL NOT NULL DEFAULT 0, icown REAL DEFAULT 0, ICcent INTEGER DEFAULT 0,"
    " " KIRN_REQUIRED_BOOL("ICAddstock") ", " KIRN_BOOL("ISUSE") ", JMSID TEXT,"
    " Useserverdiscount REAL, Usegooddiscount REAL, Usenursediscount REAL,"
    " Usetreatmentdiscount REAL, ICexpound REAL, " KIRN_BOOL("ICState") ")",

    "CREATE TABLE CardSailer ("
    " SailCardID TEXT NOT NULL PRIMARY KEY, ConsumeID TEXT, SailCardManID TEXT, CardID TEXT,"
    " MemberName TEXT, Sailcarddate TEXT, paytype TEXT,"
    " Sailer1 TEXT, Sailer2 TEXT, Sailer3 TEXT, Expound1 REAL, Expound2 REAL, Expound3 REAL)",

    "CREATE TABLE Card_AddReduce ("
    " Card_AddReduceID TEXT NOT NULL PRIMARY KEY, ICID TEXT NOT NULL, Consumeid TEXT,"
    " Card_AddReduceDate TEXT NOT NULL, Card_AddReduceMoney REAL NOT NULL DEFAULT 0,"
    " RewardMoney REAL DEFAULT 0, Addcent INTEGER DEFAULT 0, paytype TEXT,"
    " Card_AddReduceOperateName TEXT, Card_AddReduceMemo TEXT,"
    " sailer1 TEXT, sailer2 TEXT, sailer3 TEXT, sailer4 TEXT, sailer5 TEXT, sailer6 TEXT,"
    " expound1 REAL, expound2 REAL, expound3 REAL, expound4 REAL, expound5 REAL, expound6 REAL,"
    " JMSID TEXT)",

    "CREATE TABLE Consume ("
    " ConsumeID TEXT NOT NULL CONSTRAINT PrimaryKey PRIMARY KEY,"
    " CardID TEXT, ConsumeManID TEXT, ConsumeName TEXT, ConsumeDate TEXT,"
    " ConsumeBeginTime TEXT, ConsumeEndTime TEXT,"
    " ConsumeMoney REAL DEFAULT 0, ConsumeGoodsMoney REAL DEFAULT 0, ConsumeServerMoney REAL DEFAULT 0,"
    " ConsumeDiscount REAL DEFAULT 100, ConsumeTicket REAL DEFAULT 0, ConsumeCash REAL DEFAULT 0,"
    " PayTypeName TEXT, " KIRN_REQUIRED_BOOL("ConsumePayBoolean") ","
    " OperatorID TEXT, Consumeflag TEXT, JMSID TEXT,"
    " ConsumeUpdCount INTEGER DEFAULT 0, ConsumeRealReceive REAL, ConsumeGiveMoney REAL,"
    " ConsumeCommStatus TEXT, ConsumeMemo1 REAL, ConsumeMemo2 TEXT, ConsumeMemo3 INTEGER,"
    " houseid TEXT, " KIRN_REQUIRED_BOOL("nourseup") ", " KIRN_REQUIRED_BOOL("doctorup") ","
    " tableid TEXT)",

    "CREATE TABLE ServerConsume ("
    " ServerconsumeID TEXT NOT NULL PRIMARY KEY, ConsumeID TEXT NOT NULL,"
    " ServerID TEXT, SerTypeID TEXT, ServerName TEXT, ServerconDATE TEXT,"
    " ServerPrice REAL DEFAULT 0, ServerNumber INTEGER DEFAULT 1, discount REAL DEFAULT 100,"
    " ServerSailPrcie REAL DEFAULT 0, Servermoney REAL DEFAULT 0, JMSID TEXT)",

    "CREATE TABLE ServerClass ("
    " SerTypeID TEXT NOT NULL PRIMARY KEY, SerTypeName TEXT)",

    // A service type cannot be deleted while services still belong to it.
    "CREATE TABLE Server ("
    " ServerID TEXT NOT NULL PRIMARY KEY, ServerName TEXT NOT NULL,"
    " SerTypeID TEXT REFERENCES ServerClass (SerTypeID) ON UPDATE RESTRICT ON DELETE RESTRICT,"
    " ServerPrice REAL NOT NULL DEFAULT 0, " KIRN_REQUIRED_BOOL("tejia") ")",

    "CREATE TABLE PayType ("
    " PayTypeID TEXT NOT NULL PRIMARY KEY, PayTypeName TEXT)",

    "CREATE TABLE Operator ("
    " OperatorID TEXT NOT NULL PRIMARY KEY, OperatorLoginName TEXT, OperatorPassword TEXT,"
    " OperatorPowerGroupID TEXT)",

    "CREATE TABLE PowerGroup ("
    " PowerGroupID TEXT NOT NULL PRIMARY KEY, PowerGroupName TEXT,"
    " PowerGroupAA TEXT, PowerGroupBB TEXT, PowerGroupCC TEXT, PowerGroupDD TEXT,"
    " PowerGroupEE TEXT, PowerGroupFF TEXT, PowerGroupGG TEXT,"
    " PowerGroupHH TEXT, PowerGroupII TEXT, PowerGroupJJ TEXT, PowerGroupKK TEXT)",

    "CREATE TABLE MyParameter ("
    " PointID TEXT, SysShopName TEXT, SysShopAddress TEXT, SysShopTel TEXT, SysShopPost TEXT,"
    " SysPrintTile TEXT, SysPrintFootTtile TEXT,"
    " SysMsgUpDate INTEGER DEFAULT 0, " KIRN_BOOL("SysMsgClue") ","
    " SysStock INTEGER DEFAULT 0, " KIRN_BOOL("SysStockClue") ","
    " SysCent INTEGER DEFAULT 0, SysTreatClueDate INTEGER DEFAULT 0, SysNurseClueDate INTEGER DEFAULT 0,"
    " " KIRN_BOOL("Sysqxjbool") ", Sysqxj REAL DEFAULT 0,"
    " SysDisplayer TEXT, SysICcomID TEXT, SysCommTable TEXT, SysSecurityReserve INTEGER DEFAULT 0,"
    " SysMemo4 TEXT)",

    "CREATE TABLE logrecord ("
    " logid INTEGER PRIMARY KEY AUTOINCREMENT, logtype TEXT, logoperator TEXT,"
    " logdate TEXT, logtime TEXT, logmemo TEXT)",

    "CREATE TABLE DJBH ("
    " SPJHD INTEGER NOT NULL DEFAULT 0, XFLSD INTEGER NOT NULL DEFAULT 0,"
    " FWXFD INTEGER NOT NULL DEFAULT 0, CPXFD INTEGER NOT NULL DEFAULT 0,"
    " LCXFD INTEGER NOT NULL DEFAULT 0, HLXFD INTEGER NOT NULL DEFAULT 0,"
    " OUTDH INTEGER NOT NULL DEFAULT 0, CZDBH INTEGER NOT NULL DEFAULT 0,"
    " CPLYH INTEGER NOT NULL DEFAULT 0, KXSDH INTEGER NOT NULL DEFAULT 0,"
    " CPTHD INTEGER NOT NULL DEFAULT 0)",
};

// Indexes behind the card-number lookups and the date ranges of the windows and reports.
const char *const VersionOneIndexes[] = {
    "CREATE INDEX ix_member_cardid ON Member (MemberCardID)",
    "CREATE INDEX ix_member_name ON Member (MemberName)",
    "CREATE INDEX ix_member_lastertime ON Member (MemberLasterTime)",
    "CREATE INDEX ix_member_fristtime ON Member (MemberFristTime)",
    "CREATE INDEX ix_iccard_type ON ICcard (ICcardTypeID)",
    "CREATE INDEX ix_cardsailer_cardid ON CardSailer (CardID)",
    "CREATE INDEX ix_cardsailer_date ON CardSailer (Sailcarddate)",
    "CREATE INDEX ix_addreduce_icid ON Card_AddReduce (ICID)",
    "CREATE INDEX ix_addreduce_date ON Card_AddReduce (Card_AddReduceDate)",
    "CREATE INDEX ix_consume_date ON Consume (ConsumeDate)",
    "CREATE INDEX ix_consume_cardid ON Consume (CardID)",
    "CREATE INDEX ix_consume_paid ON Consume (ConsumePayBoolean)",
    "CREATE INDEX ix_serverconsume_consumeid ON ServerConsume (ConsumeID)",
    "CREATE INDEX ix_serverconsume_date ON ServerConsume (ServerconDATE)",
    "CREATE INDEX ix_server_type ON Server (SerTypeID)",
    "CREATE INDEX ix_operator_login ON Operator (OperatorLoginName)",
    "CREATE INDEX ix_logrecord_date ON logrecord (logdate)",
};

const char *const VersionOneViews[] = {
    // Cards with their type name and the type's service discount.
    "CREATE VIEW VW_iccard AS SELECT c.ICLicenseID, c.ICcardTypeID, t.ICcardTypeName,"
    " c.ICcardPrice, c.ICcardSailPrice, c.ICUseMoney, c.ICOutDate, c.ISUSE, c.ICAddstock,"
    " c.icown, c.ICcent, t.Normaldis AS normaldis"
    " FROM ICcard c LEFT JOIN ICcardType t ON t.ICcardTypeID = c.ICcardTypeID",

    "CREATE VIEW vw_cardtype AS SELECT ICcardTypeID, ICcardTypeName, Normaldis FROM ICcardType",

    // Every money movement of a member card: the card sale (selling price), each top-up with
    // its reward, and each paid card bill as a negative amount. Per card, the sum of XFJE is
    // the balance of record.
    "CREATE VIEW vw_memberconall AS"
    " SELECT s.CardID AS cardid, s.Sailcarddate AS XFRQ, '售卡' AS contype, s.SailCardID AS XFID,"
    "  IFNULL(t.ICcardTypeName, '会员卡') AS XFNAME, c.ICcardSailPrice AS XFDJ, 1 AS XFSL,"
    "  IFNULL(c.ICcardSailPrice, 0) AS XFJE"
    " FROM CardSailer s LEFT JOIN ICcard c ON c.ICLicenseID = s.CardID"
    " LEFT JOIN ICcardType t ON t.ICcardTypeID = c.ICcardTypeID"
    " UNION ALL"
    " SELECT a.ICID, a.Card_AddReduceDate, '卡充值', a.Card_AddReduceID, '充值', "
    "  IFNULL(a.Card_AddReduceMoney, 0) + IFNULL(a.RewardMoney, 0), 1,"
    "  IFNULL(a.Card_AddReduceMoney, 0) + IFNULL(a.RewardMoney, 0)"
    " FROM Card_AddReduce a"
    " UNION ALL"
    " SELECT b.CardID, b.ConsumeDate, '卡付消费', b.ConsumeID, '消费单', -IFNULL(b.ConsumeMoney, 0), 1,"
    "  -IFNULL(b.ConsumeMoney, 0)"
    " FROM Consume b WHERE b.CardID IS NOT NULL AND b.CardID <> '' AND b.ConsumePayBoolean = 1",

    // Consumption lines of card-paid bills.
    "CREATE VIEW vw_mb_con_brow AS"
    " SELECT b.CardID AS mbcardid, '服务消费' AS contype, l.ServerID AS XFID, l.ServerName AS XFNAME,"
    "  l.ServerNumber AS XFSL, l.ServerSailPrcie AS XFDJ, l.Servermoney AS XFJE, b.ConsumeDate AS XFRQ,"
    "  b.ConsumeID AS consumeid"
    " FROM ServerConsume l JOIN Consume b ON b.ConsumeID = l.ConsumeID"
    " WHERE b.CardID IS NOT NULL AND b.CardID <> '' AND b.ConsumePayBoolean = 1",

    // Turnover: the lines of paid bills with the bill's payment type and date.
    "CREATE VIEW vw_yye_conall AS"
    " SELECT b.ConsumeID AS consumeid, l.ServerconsumeID AS conmxid, '服务消费' AS contype,"
    "  l.ServerID AS xfxmid, l.ServerName AS xfxmname, l.ServerPrice AS price,"
    "  l.ServerSailPrcie AS sailprice, l.discount AS discount, l.ServerNumber AS connumber,"
    "  l.Servermoney AS conmoney, b.PayTypeName AS paytype, b.ConsumeDate AS condate"
    " FROM ServerConsume l JOIN Consume b ON b.ConsumeID = l.ConsumeID"
    " WHERE b.ConsumePayBoolean = 1",

    "CREATE VIEW vw_sailcardmoney AS"
    " SELECT s.CardID AS cardid, IFNULL(c.ICcardSailPrice, 0) AS sailcardmoney,"
    "  s.Sailcarddate AS sailcarddate, s.paytype AS paytype"
    " FROM CardSailer s LEFT JOIN ICcard c ON c.ICLicenseID = s.CardID",

    "CREATE VIEW vw_sailcardbrow AS"
    " SELECT s.CardID, s.MemberName, t.ICcardTypeName, c.ICcardPrice, c.ICcardSailPrice,"
    "  s.Sailcarddate, s.SailCardID, s.paytype"
    " FROM CardSailer s LEFT JOIN ICcard c ON c.ICLicenseID = s.CardID"
    " LEFT JOIN ICcardType t ON t.ICcardTypeID = c.ICcardTypeID",

    "CREATE VIEW vw_serconmx AS"
    " SELECT b.CardID AS cardid, k.SerTypeName AS sertypename, l.ServerName AS servername,"
    "  l.ServerconsumeID AS serverconsumeid, l.ServerSailPrcie AS serversailprcie,"
    "  l.ServerconDATE AS servercondate, l.ServerNumber AS servernumber, l.Servermoney AS servermoney"
    " FROM ServerConsume l JOIN Consume b ON b.ConsumeID = l.ConsumeID"
    " LEFT JOIN ServerClass k ON k.SerTypeID = l.SerTypeID",

    "CREATE VIEW vw_serconbysertype AS"
    " SELECT k.SerTypeName AS sertypename, l.ServerName AS servername,"
    "  l.ServerconsumeID AS serverconsumeid, l.ServerSailPrcie AS serversailprcie,"
    "  l.ServerconDATE AS servercondate, l.ServerNumber AS servernumber, l.Servermoney AS servermoney"
    " FROM ServerConsume l LEFT JOIN ServerClass k ON k.SerTypeID = l.SerTypeID",

    // One row per operator; the group columns are empty when the operator's group is gone.
    "CREATE VIEW VW_getpower AS"
    " SELECT o.OperatorLoginName, o.OperatorPowerGroupID, g.PowerGroupID,"
    "  g.PowerGroupAA AS powergroupAA, g.PowerGroupBB AS powergroupBB, g.PowerGroupCC AS powergroupCC,"
    "  g.PowerGroupDD AS powergroupDD, g.PowerGroupEE AS powergroupEE, g.PowerGroupFF AS powergroupFF,"
    "  g.PowerGroupGG AS powergroupGG"
    " FROM Operator o LEFT JOIN PowerGroup g ON g.PowerGroupID = o.OperatorPowerGroupID",
};

// The paid flag has two values: an index on it misleads the planner away from the card-number
// and date indexes. Only the few open bills are indexed, for the check at exit.
const char *const VersionTwo[] = {
    "DROP INDEX ix_consume_paid",
    "CREATE INDEX ix_consume_unpaid ON Consume (ConsumePayBoolean) WHERE ConsumePayBoolean = 0",
};

// The built-in administrator's password, as a salted hash only; the clear text is kept just for
// a demo shop, whose login window shows it. The one row is written by `kirn --init` and
// `kirn --admin-password`. The parameter row also gets the column its grid shows as 磁卡通信口.
const char *const VersionThree[] = {
    "CREATE TABLE AdminAccount ("
    " AccountID INTEGER NOT NULL PRIMARY KEY CHECK (AccountID = 1),"
    " PasswordSalt TEXT NOT NULL, PasswordHash TEXT NOT NULL,"
    " Iterations INTEGER NOT NULL CHECK (Iterations > 0), ShownPassword TEXT)",
    "ALTER TABLE MyParameter ADD COLUMN SysMemo1 TEXT",
};

// A member bill is tied to its member by card number, not by name: two members of the same name
// never share a bill. CardID keeps its meaning (the card that paid, which the views rely on), so
// the link lives in a column of its own, set when the bill is opened. Existing member bills take
// the card that paid them, or the card of the only member of their name.
const char *const VersionFour[] = {
    "ALTER TABLE Consume ADD COLUMN MemberCardNo TEXT",
    "UPDATE Consume SET MemberCardNo = CardID WHERE CardID IS NOT NULL AND CardID <> ''",
    "UPDATE Consume SET MemberCardNo = (SELECT m.MemberCardID FROM Member m WHERE m.MemberName = Consume.ConsumeName)"
    " WHERE MemberCardNo IS NULL AND ConsumeName <> '散客'"
    " AND (SELECT COUNT(*) FROM Member m WHERE m.MemberName = Consume.ConsumeName) = 1",
    "CREATE INDEX ix_consume_membercard ON Consume (MemberCardNo)",
};

// The members-last-seen report reads its columns from the index alone: looked up row by row, the
// members seen in a year lie scattered over a member table that grows with every year the shop
// keeps, and the report would cost what the whole table holds. The index replaces the one on the
// last visit, which it starts with; it changes with every visit, as that one did.
const char *const VersionFive[] = {
    "CREATE INDEX ix_member_lastseen ON Member (MemberLasterTime, MemberCardID, MemberName,"
    " MemberConsumeCount, MemberGardenID, MemberConsumeAllMoney, MemberRemainSuM,"
    " MemberServerConsumeMoney, MemberGoodsConsumeMoney)",
    "DROP INDEX ix_member_lastertime",
};

// Figures a shop can trust.
// - vw_paidbill: the paid bills, each with whether it was paid from a member's card (cardpaid).
//   That is the one definition every report, the statistics and the balances go by: a bill is
//   paid from a card when it names the card that paid it (CardID), which only the card payment
//   "卡付" sets. Any other payment type is money taken at the till.
// - The movement of a card sale is the usable amount, the money the card holds; the selling
//   price, the money taken, stays in vw_sailcardmoney for the turnover. Members sold a card with
//   a bonus get the bonus onto their balance of record.
// - A member's consumption (vw_mb_con_brow) is every paid bill of his, by the member column,
//   whatever paid it.
// - The service analyses count the lines of paid bills only, on the bill's day, as the turnover
//   does, with their quantities and line money.
// - A top-up records the debt it settled, so that deleting or correcting it can give it back.
// - Every bill carries the shop number of the desk that opened it; older bills take it from
//   their lines.
const char *const VersionSix[] = {
    "DROP VIEW vw_memberconall",
    "DROP VIEW vw_mb_con_brow",
    "DROP VIEW vw_yye_conall",
    "DROP VIEW vw_serconmx",
    "DROP VIEW vw_serconbysertype",

    "CREATE VIEW vw_paidbill AS"
    " SELECT b.ConsumeID AS consumeid, b.ConsumeDate AS consumedate, b.ConsumeName AS consumename,"
    "  b.MemberCardNo AS membercardno, b.CardID AS cardid, b.PayTypeName AS paytype,"
    "  b.ConsumeMoney AS consumemoney, b.ConsumeServerMoney AS servermoney, b.ConsumeGoodsMoney AS goodsmoney,"
    "  b.ConsumeTicket AS ticket, b.ConsumeCash AS cash, b.JMSID AS jmsid,"
    "  CASE WHEN b.CardID IS NOT NULL AND b.CardID <> '' THEN 1 ELSE 0 END AS cardpaid"
    " FROM Consume b WHERE b.ConsumePayBoolean = 1",

    "CREATE VIEW vw_memberconall AS"
    " SELECT s.CardID AS cardid, s.Sailcarddate AS XFRQ, '售卡' AS contype, s.SailCardID AS XFID,"
    "  IFNULL(t.ICcardTypeName, '会员卡') AS XFNAME, c.ICUseMoney AS XFDJ, 1 AS XFSL,"
    "  IFNULL(c.ICUseMoney, 0) AS XFJE"
    " FROM CardSailer s LEFT JOIN ICcard c ON c.ICLicenseID = s.CardID"
    " LEFT JOIN ICcardType t ON t.ICcardTypeID = c.ICcardTypeID"
    " UNION ALL"
    " SELECT a.ICID, a.Card_AddReduceDate, '卡充值', a.Card_AddReduceID, '充值', "
    "  IFNULL(a.Card_AddReduceMoney, 0) + IFNULL(a.RewardMoney, 0), 1,"
    "  IFNULL(a.Card_AddReduceMoney, 0) + IFNULL(a.RewardMoney, 0)"
    " FROM Card_AddReduce a"
    " UNION ALL"
    " SELECT p.cardid, p.consumedate, '卡付消费', p.consumeid, '消费单', -IFNULL(p.consumemoney, 0), 1,"
    "  -IFNULL(p.consumemoney, 0)"
    " FROM vw_paidbill p WHERE p.cardpaid = 1",

    "CREATE VIEW vw_mb_con_brow AS"
    " SELECT p.membercardno AS mbcardid, '服务消费' AS contype, l.ServerID AS XFID, l.ServerName AS XFNAME,"
    "  l.ServerNumber AS XFSL, l.ServerSailPrcie AS XFDJ, l.Servermoney AS XFJE, p.consumedate AS XFRQ,"
    "  p.consumeid AS consumeid"
    " FROM ServerConsume l JOIN vw_paidbill p ON p.consumeid = l.ConsumeID"
    " WHERE p.membercardno IS NOT NULL AND p.membercardno <> ''",

    "CREATE VIEW vw_yye_conall AS"
    " SELECT p.consumeid AS consumeid, l.ServerconsumeID AS conmxid, '服务消费' AS contype,"
    "  l.ServerID AS xfxmid, l.ServerName AS xfxmname, l.ServerPrice AS price,"
    "  l.ServerSailPrcie AS sailprice, l.discount AS discount, l.ServerNumber AS connumber,"
    "  l.Servermoney AS conmoney, p.paytype AS paytype, p.consumedate AS condate,"
    "  p.cardpaid AS cardpaid, p.jmsid AS jmsid"
    " FROM ServerConsume l JOIN vw_paidbill p ON p.consumeid = l.ConsumeID",

    "CREATE VIEW vw_serconmx AS"
    " SELECT p.membercardno AS cardid, k.SerTypeName AS sertypename, l.ServerName AS servername,"
    "  l.ServerconsumeID AS serverconsumeid, l.ServerSailPrcie AS serversailprcie,"
    "  p.consumedate AS servercondate, l.ServerNumber AS servernumber, l.Servermoney AS servermoney"
    " FROM ServerConsume l JOIN vw_paidbill p ON p.consumeid = l.ConsumeID"
    " LEFT JOIN ServerClass k ON k.SerTypeID = l.SerTypeID",

    "CREATE VIEW vw_serconbysertype AS"
    " SELECT k.SerTypeName AS sertypename, l.ServerName AS servername,"
    "  l.ServerconsumeID AS serverconsumeid, l.ServerSailPrcie AS serversailprcie,"
    "  p.consumedate AS servercondate, l.ServerNumber AS servernumber, l.Servermoney AS servermoney"
    " FROM ServerConsume l JOIN vw_paidbill p ON p.consumeid = l.ConsumeID"
    " LEFT JOIN ServerClass k ON k.SerTypeID = l.SerTypeID",

    "UPDATE Member SET MemberRemainSuM = ROUND(CAST(MemberRemainSuM"
    " + (SELECT IFNULL(c.ICUseMoney, 0) - IFNULL(c.ICcardSailPrice, 0) FROM ICcard c WHERE c.ICLicenseID = Member.MemberCardID)"
    " AS NUMERIC), 2)"
    " WHERE EXISTS (SELECT 1 FROM CardSailer s JOIN ICcard c ON c.ICLicenseID = s.CardID"
    "  WHERE s.CardID = Member.MemberCardID AND IFNULL(c.ICUseMoney, 0) <> IFNULL(c.ICcardSailPrice, 0))",

    "ALTER TABLE Card_AddReduce ADD COLUMN OweSettled REAL DEFAULT 0",

    "UPDATE Consume SET JMSID = (SELECT min(l.JMSID) FROM ServerConsume l"
    "  WHERE l.ConsumeID = Consume.ConsumeID AND l.JMSID IS NOT NULL AND l.JMSID <> '')"
    " WHERE (JMSID IS NULL OR JMSID = '') AND EXISTS (SELECT 1 FROM ServerConsume l"
    "  WHERE l.ConsumeID = Consume.ConsumeID AND l.JMSID IS NOT NULL AND l.JMSID <> '')",
};

// Failed logins per login name, kept in the database so that neither a restart nor another desk
// starts the count again: the login waits after a few failures and refuses the name for a while
// after many. A success removes the name's row. LastFailure is "YYYY-MM-DD HH:MM:SS".
const char *const VersionSeven[] = {
    "CREATE TABLE LoginFailure ("
    " LoginName TEXT NOT NULL PRIMARY KEY,"
    " FailureCount INTEGER NOT NULL DEFAULT 0 CHECK (FailureCount >= 0),"
    " LastFailure TEXT NOT NULL)",
};

// The right to confirm a change of paid bills ("单据修改") is the fifth character of a group's
// PowerGroupCC. Every group that holds 前台收银 (a second character other than "0", or none) gets
// it, so that nothing changes for a shop until its owner takes it away; every other group gets
// "0". The characters before it are written out as they count: a missing first or second
// character grants its menu entry and becomes "1", a missing third or fourth (entries without a
// function) becomes "0".
const char *const VersionEight[] = {
    "UPDATE PowerGroup SET PowerGroupCC ="
    " CASE WHEN length(coalesce(PowerGroupCC, '')) >= 1 THEN substr(PowerGroupCC, 1, 1) ELSE '1' END"
    " || CASE WHEN length(coalesce(PowerGroupCC, '')) >= 2 THEN substr(PowerGroupCC, 2, 1) ELSE '1' END"
    " || CASE WHEN length(coalesce(PowerGroupCC, '')) >= 3 THEN substr(PowerGroupCC, 3, 1) ELSE '0' END"
    " || CASE WHEN length(coalesce(PowerGroupCC, '')) >= 4 THEN substr(PowerGroupCC, 4, 1) ELSE '0' END"
    " || CASE WHEN substr(coalesce(PowerGroupCC, ''), 2, 1) = '0' THEN '0' ELSE '1' END"
    " || substr(coalesce(PowerGroupCC, ''), 6)",
};

// Staff and commission: who did each service line (主 the stylist, 助 the assistant, whether the
// customer asked for that stylist), the commission rules, and one row per line and person with
// the performance and commission fixed when the bill was paid. A rule's empty level and NULL
// conditions match everything ("either"). RuleTarget: service, type, all, cardsale, topup (and,
// from version 12, goods, goodstype, allgoods for the bills' goods lines);
// RuleMode: percent (of the performance) or unit (yuan per unit of quantity).
const char *const VersionNine[] = {
    "CREATE TABLE EmployeeLevel ("
    " EmployeeLevelID TEXT NOT NULL PRIMARY KEY, EmployeeLevelName TEXT NOT NULL)",
    "CREATE TABLE Employee ("
    " EmployeeID TEXT NOT NULL PRIMARY KEY, EmployeeName TEXT NOT NULL,"
    " EmployeeLevelID TEXT REFERENCES EmployeeLevel (EmployeeLevelID) ON UPDATE RESTRICT ON DELETE RESTRICT,"
    " EmployeePhone TEXT, EmployeeHireDate TEXT,"
    " EmployeeActive INTEGER NOT NULL DEFAULT 1 CHECK (EmployeeActive IN (0, 1)),"
    " EmployeeMemo TEXT)",
    "CREATE TABLE CommissionRule ("
    " RuleID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " RuleTarget TEXT NOT NULL CHECK (RuleTarget IN ('service', 'type', 'all', 'cardsale', 'topup')),"
    " TargetCode TEXT, EmployeeLevelID TEXT,"
    " RuleRole TEXT CHECK (RuleRole IN ('主', '助')),"
    " Designated INTEGER CHECK (Designated IN (0, 1)),"
    " PayKind TEXT CHECK (PayKind IN ('card', 'other')),"
    " RuleMode TEXT NOT NULL DEFAULT 'percent' CHECK (RuleMode IN ('percent', 'unit')),"
    " RuleValue REAL NOT NULL DEFAULT 0 CHECK (RuleValue >= 0))",
    "CREATE TABLE LineCommission ("
    " LineCommissionID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ServerconsumeID TEXT NOT NULL, ConsumeID TEXT NOT NULL, EmployeeID TEXT NOT NULL,"
    " Role TEXT NOT NULL CHECK (Role IN ('主', '助')),"
    " " KIRN_REQUIRED_BOOL("Designated") ","
    " PayKind TEXT NOT NULL CHECK (PayKind IN ('card', 'other')),"
    " Performance REAL NOT NULL DEFAULT 0, Commission REAL NOT NULL DEFAULT 0,"
    " CommissionDate TEXT NOT NULL, RuleID INTEGER, JMSID TEXT)",
    "CREATE INDEX ix_linecommission_date ON LineCommission (CommissionDate, ConsumeID, ServerconsumeID)",
    "CREATE INDEX ix_linecommission_employee ON LineCommission (EmployeeID, CommissionDate)",
    "CREATE INDEX ix_linecommission_consume ON LineCommission (ConsumeID)",
    "ALTER TABLE ServerConsume ADD COLUMN EmployeeID TEXT",
    "ALTER TABLE ServerConsume ADD COLUMN AssistantID TEXT",
    "ALTER TABLE ServerConsume ADD COLUMN " KIRN_REQUIRED_BOOL("Designated"),
    "CREATE INDEX ix_serverconsume_employee ON ServerConsume (EmployeeID)",
    "ALTER TABLE MyParameter ADD COLUMN " KIRN_BOOL("SysStaffRequired"),
};

// A chain on one database: each shop's own receipt texts (a shop without a row prints those of
// the parameter row), and the shop number on every view a report limits to one shop - a card
// sale counts at the shop that issued the card, a top-up and a bill at the shop that took them.
// The shop indexes let the report windows list the shops with records without reading the rows.
const char *const VersionTen[] = {
    "CREATE TABLE Shop ("
    " ShopID TEXT NOT NULL PRIMARY KEY, ShopName TEXT, ShopAddress TEXT, ShopTel TEXT, ShopFootTitle TEXT)",

    "DROP VIEW vw_memberconall",
    "DROP VIEW vw_sailcardmoney",
    "DROP VIEW vw_sailcardbrow",
    "DROP VIEW vw_serconmx",
    "DROP VIEW vw_serconbysertype",

    "CREATE VIEW vw_memberconall AS"
    " SELECT s.CardID AS cardid, s.Sailcarddate AS XFRQ, '售卡' AS contype, s.SailCardID AS XFID,"
    "  IFNULL(t.ICcardTypeName, '会员卡') AS XFNAME, c.ICUseMoney AS XFDJ, 1 AS XFSL,"
    "  IFNULL(c.ICUseMoney, 0) AS XFJE, c.JMSID AS jmsid"
    " FROM CardSailer s LEFT JOIN ICcard c ON c.ICLicenseID = s.CardID"
    " LEFT JOIN ICcardType t ON t.ICcardTypeID = c.ICcardTypeID"
    " UNION ALL"
    " SELECT a.ICID, a.Card_AddReduceDate, '卡充值', a.Card_AddReduceID, '充值', "
    "  IFNULL(a.Card_AddReduceMoney, 0) + IFNULL(a.RewardMoney, 0), 1,"
    "  IFNULL(a.Card_AddReduceMoney, 0) + IFNULL(a.RewardMoney, 0), a.JMSID"
    " FROM Card_AddReduce a"
    " UNION ALL"
    " SELECT p.cardid, p.consumedate, '卡付消费', p.consumeid, '消费单', -IFNULL(p.consumemoney, 0), 1,"
    "  -IFNULL(p.consumemoney, 0), p.jmsid"
    " FROM vw_paidbill p WHERE p.cardpaid = 1",

    "CREATE VIEW vw_sailcardmoney AS"
    " SELECT s.CardID AS cardid, IFNULL(c.ICcardSailPrice, 0) AS sailcardmoney,"
    "  s.Sailcarddate AS sailcarddate, s.paytype AS paytype, c.JMSID AS jmsid"
    " FROM CardSailer s LEFT JOIN ICcard c ON c.ICLicenseID = s.CardID",

    "CREATE VIEW vw_sailcardbrow AS"
    " SELECT s.CardID, s.MemberName, t.ICcardTypeName, c.ICcardPrice, c.ICcardSailPrice,"
    "  s.Sailcarddate, s.SailCardID, s.paytype, c.JMSID AS jmsid"
    " FROM CardSailer s LEFT JOIN ICcard c ON c.ICLicenseID = s.CardID"
    " LEFT JOIN ICcardType t ON t.ICcardTypeID = c.ICcardTypeID",

    "CREATE VIEW vw_serconmx AS"
    " SELECT p.membercardno AS cardid, k.SerTypeName AS sertypename, l.ServerName AS servername,"
    "  l.ServerconsumeID AS serverconsumeid, l.ServerSailPrcie AS serversailprcie,"
    "  p.consumedate AS servercondate, l.ServerNumber AS servernumber, l.Servermoney AS servermoney,"
    "  p.jmsid AS jmsid"
    " FROM ServerConsume l JOIN vw_paidbill p ON p.consumeid = l.ConsumeID"
    " LEFT JOIN ServerClass k ON k.SerTypeID = l.SerTypeID",

    "CREATE VIEW vw_serconbysertype AS"
    " SELECT k.SerTypeName AS sertypename, l.ServerName AS servername,"
    "  l.ServerconsumeID AS serverconsumeid, l.ServerSailPrcie AS serversailprcie,"
    "  p.consumedate AS servercondate, l.ServerNumber AS servernumber, l.Servermoney AS servermoney,"
    "  p.jmsid AS jmsid"
    " FROM ServerConsume l JOIN vw_paidbill p ON p.consumeid = l.ConsumeID"
    " LEFT JOIN ServerClass k ON k.SerTypeID = l.SerTypeID",

    "CREATE INDEX ix_consume_jmsid ON Consume (JMSID)",
    "CREATE INDEX ix_iccard_jmsid ON ICcard (JMSID)",
    "CREATE INDEX ix_addreduce_jmsid ON Card_AddReduce (JMSID)",
};

// Goods and their stock. Stock is never stored: it is the sum of the goods' movements, one row
// per goods and movement - stock-in (JH), staff use at the chair (LY), sale on a bill (XS, the
// bill's goods line), stock-count adjustment (PD) and write-off (BS) - each signed, in whole
// units, with its unit cost and amount (quantity times cost). A document is corrected by a
// document of its own that takes it back (ReversedDocID names the one it takes back), never by
// an edit. A sale names its bill line (GoodsconsumeID).
// Goods lines of bills stand beside the service lines and count as "产品消费" for the member.
// The count and write-off documents get counters of their own; stock-in and use take the
// counters DJBH always had for them.
const char *const VersionEleven[] = {
    "CREATE TABLE GoodsType ("
    " GoodsTypeID TEXT NOT NULL PRIMARY KEY, GoodsTypeName TEXT NOT NULL)",
    "CREATE TABLE Goods ("
    " GoodsID TEXT NOT NULL PRIMARY KEY, GoodsName TEXT NOT NULL,"
    " GoodsTypeID TEXT REFERENCES GoodsType (GoodsTypeID) ON UPDATE RESTRICT ON DELETE RESTRICT,"
    " GoodsUnit TEXT, GoodsBarcode TEXT,"
    " GoodsPrice REAL NOT NULL DEFAULT 0 CHECK (GoodsPrice >= 0),"
    " GoodsCost REAL NOT NULL DEFAULT 0 CHECK (GoodsCost >= 0),"
    " GoodsReorder INTEGER NOT NULL DEFAULT 0 CHECK (GoodsReorder >= 0),"
    " GoodsActive INTEGER NOT NULL DEFAULT 1 CHECK (GoodsActive IN (0, 1)))",
    "CREATE TABLE GoodsMove ("
    " GoodsMoveID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " MoveKind TEXT NOT NULL CHECK (MoveKind IN ('JH', 'LY', 'XS', 'PD', 'BS')),"
    " MoveDocID TEXT NOT NULL, MoveDate TEXT NOT NULL,"
    " GoodsID TEXT NOT NULL REFERENCES Goods (GoodsID) ON UPDATE RESTRICT ON DELETE RESTRICT,"
    " MoveQuantity INTEGER NOT NULL CHECK (MoveQuantity <> 0),"
    " MoveCost REAL NOT NULL DEFAULT 0, MoveMoney REAL NOT NULL DEFAULT 0,"
    " EmployeeID TEXT, SupplierName TEXT, OperatorName TEXT, MoveMemo TEXT,"
    " GoodsconsumeID TEXT, ReversedDocID TEXT, JMSID TEXT)",
    "CREATE TABLE GoodsConsume ("
    " GoodsconsumeID TEXT NOT NULL PRIMARY KEY, ConsumeID TEXT NOT NULL,"
    " GoodsID TEXT, GoodsName TEXT, GoodsNumber INTEGER NOT NULL DEFAULT 1,"
    " GoodsPrice REAL DEFAULT 0, GoodsSailPrice REAL DEFAULT 0, discount REAL DEFAULT 100,"
    " Goodsmoney REAL DEFAULT 0, EmployeeID TEXT, JMSID TEXT)",

    "CREATE UNIQUE INDEX ux_goods_barcode ON Goods (GoodsBarcode)"
    " WHERE GoodsBarcode IS NOT NULL AND GoodsBarcode <> ''",
    "CREATE INDEX ix_goods_type ON Goods (GoodsTypeID)",
    "CREATE INDEX ix_goodsmove_goods ON GoodsMove (GoodsID, MoveDate)",
    "CREATE INDEX ix_goodsmove_date ON GoodsMove (MoveDate, MoveKind)",
    "CREATE INDEX ix_goodsmove_doc ON GoodsMove (MoveDocID)",
    "CREATE INDEX ix_goodsmove_jmsid ON GoodsMove (JMSID)",
    "CREATE INDEX ix_goodsconsume_consumeid ON GoodsConsume (ConsumeID)",

    "ALTER TABLE DJBH ADD COLUMN PDDH INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE DJBH ADD COLUMN BSDH INTEGER NOT NULL DEFAULT 0",

    "CREATE VIEW vw_goodsstock AS"
    " SELECT g.GoodsID AS GoodsID, IFNULL(sum(m.MoveQuantity), 0) AS Stock"
    " FROM Goods g LEFT JOIN GoodsMove m ON m.GoodsID = g.GoodsID"
    " GROUP BY g.GoodsID",

    "DROP VIEW vw_mb_con_brow",
    "CREATE VIEW vw_mb_con_brow AS"
    " SELECT p.membercardno AS mbcardid, '服务消费' AS contype, l.ServerID AS XFID, l.ServerName AS XFNAME,"
    "  l.ServerNumber AS XFSL, l.ServerSailPrcie AS XFDJ, l.Servermoney AS XFJE, p.consumedate AS XFRQ,"
    "  p.consumeid AS consumeid"
    " FROM ServerConsume l JOIN vw_paidbill p ON p.consumeid = l.ConsumeID"
    " WHERE p.membercardno IS NOT NULL AND p.membercardno <> ''"
    " UNION ALL"
    " SELECT p.membercardno, '产品消费', g.GoodsID, g.GoodsName, g.GoodsNumber, g.GoodsSailPrice, g.Goodsmoney,"
    "  p.consumedate, p.consumeid"
    " FROM GoodsConsume g JOIN vw_paidbill p ON p.consumeid = g.ConsumeID"
    " WHERE p.membercardno IS NOT NULL AND p.membercardno <> ''",
};

// Commission on the bills' goods lines: the rules gain the targets goods, goodstype and allgoods.
// The commission rows of a goods line name the goods line (GoodsconsumeID, "CP...") where a
// service line's rows name the service line. A CHECK constraint cannot be changed in place on
// SQLite, so there the rule table is rebuilt with its rows and rule numbers; PostgreSQL swaps the
// constraint. Nothing else refers to the rule table by name (no view, trigger or index).
#define KIRN_RULE_TARGETS "('service', 'type', 'all', 'cardsale', 'topup', 'goods', 'goodstype', 'allgoods')"
// The goods flow adds up every movement of a goods up to a day by kind and shop: an index that
// holds them all answers it without reading the movements themselves (it also serves the stock
// of one goods, which the index it replaces served).
const char *const VersionTwelve[] = {
    "DROP INDEX ix_goodsmove_goods",
    "CREATE INDEX ix_goodsmove_flow ON GoodsMove (GoodsID, MoveDate, MoveKind, MoveQuantity, JMSID)",
};
const char *const VersionTwelveSqlite[] = {
    "CREATE TABLE CommissionRule_new ("
    " RuleID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " RuleTarget TEXT NOT NULL CHECK (RuleTarget IN " KIRN_RULE_TARGETS "),"
    " TargetCode TEXT, EmployeeLevelID TEXT,"
    " RuleRole TEXT CHECK (RuleRole IN ('主', '助')),"
    " Designated INTEGER CHECK (Designated IN (0, 1)),"
    " PayKind TEXT CHECK (PayKind IN ('card', 'other')),"
    " RuleMode TEXT NOT NULL DEFAULT 'percent' CHECK (RuleMode IN ('percent', 'unit')),"
    " RuleValue REAL NOT NULL DEFAULT 0 CHECK (RuleValue >= 0))",
    "INSERT INTO CommissionRule_new (RuleID, RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated, PayKind,"
    " RuleMode, RuleValue)"
    " SELECT RuleID, RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated, PayKind, RuleMode, RuleValue"
    " FROM CommissionRule ORDER BY RuleID",
    // The rule numbers go on after the highest ever given, also when the last rules were deleted:
    // commission rows may still name them.
    "DELETE FROM sqlite_sequence WHERE name = 'CommissionRule_new'",
    "INSERT INTO sqlite_sequence (name, seq)"
    " SELECT 'CommissionRule_new', highest FROM (SELECT max(seq) AS highest FROM ("
    "  SELECT seq FROM sqlite_sequence WHERE name = 'CommissionRule'"
    "  UNION ALL SELECT max(RuleID) FROM CommissionRule_new)) WHERE highest IS NOT NULL",
    "DROP TABLE CommissionRule",
    "ALTER TABLE CommissionRule_new RENAME TO CommissionRule",
};
const char *const VersionTwelvePostgres[] = {
    "ALTER TABLE CommissionRule DROP CONSTRAINT commissionrule_ruletarget_check",
    "ALTER TABLE CommissionRule ADD CONSTRAINT commissionrule_ruletarget_check"
    " CHECK (RuleTarget IN " KIRN_RULE_TARGETS ")",
};
#undef KIRN_RULE_TARGETS

#undef KIRN_BOOL
#undef KIRN_REQUIRED_BOOL

struct UpgradeStep
{
    int toVersion;
    QStringList statements;      // written once for both engines
    QStringList sqliteOnly;      // then those of the one engine, where the engines cannot agree
    QStringList postgresOnly;
};

QStringList collect(std::initializer_list<std::pair<const char *const *, size_t>> groups)
{
    QStringList out;
    for (const auto &[first, count] : groups)
        for (size_t i = 0; i < count; ++i)
            out << QString::fromUtf8(first[i]);
    return out;
}

template <size_t N>
std::pair<const char *const *, size_t> group(const char *const (&a)[N])
{
    return {a, N};
}

// Steps from one version to the next. A later schema change appends a step; existing steps
// never change, so every older database reaches the same shape.
const std::vector<UpgradeStep> &upgradeSteps()
{
    static const std::vector<UpgradeStep> steps = {
        {1, collect({group(VersionOneTables), group(VersionOneIndexes), group(VersionOneViews)})},
        {2, collect({group(VersionTwo)})},
        {3, collect({group(VersionThree)})},
        {4, collect({group(VersionFour)})},
        {5, collect({group(VersionFive)})},
        {6, collect({group(VersionSix)})},
        {7, collect({group(VersionSeven)})},
        {8, collect({group(VersionEight)})},
        {9, collect({group(VersionNine)})},
        {10, collect({group(VersionTen)})},
        {11, collect({group(VersionEleven)})},
        {12, collect({group(VersionTwelve)}), collect({group(VersionTwelveSqlite)}), collect({group(VersionTwelvePostgres)})},
    };
    return steps;
}

// Where the schema version lives: SQLite's user_version, or on PostgreSQL a one-row table of
// our own, created with the first step.
const char *const ServerVersionTable = "kirn_schema";

bool run(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.exec(sql))
        return true;
    *error = q.lastError().text() + QStringLiteral(" in: ") + sql;
    return false;
}

bool storeVersion(QSqlDatabase &db, int version, QString *error)
{
    QSqlQuery q(db);
    if (db::engineOf(db) == db::Engine::Sqlite)
        return run(q, QStringLiteral("PRAGMA user_version = %1").arg(version), error);
    const QString table = QLatin1String(ServerVersionTable);
    return run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (version INTEGER NOT NULL)").arg(table), error)
        && run(q, QStringLiteral("DELETE FROM %1").arg(table), error)
        && run(q, QStringLiteral("INSERT INTO %1 (version) VALUES (%2)").arg(table).arg(version), error);
}

// Tables, views or sequences of anyone, in the database (SQLite) or in the schema the connection
// works in (PostgreSQL).
bool holdsObjects(QSqlDatabase &db, bool *holds, QString *error)
{
    QSqlQuery q(db);
    const QString sql = db::engineOf(db) == db::Engine::Sqlite
        ? QStringLiteral("SELECT count(*) FROM sqlite_master")
        : QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                         " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'm', 'S', 'p', 'f')");
    if (!run(q, sql, error) || !q.next())
        return false;
    *holds = q.value(0).toInt() > 0;
    return true;
}

// Desks that start together on a new server database must not both create the schema: the
// first takes this lock for its transaction, the second waits and then finds the step done.
bool lockSchemaChanges(QSqlDatabase &db, QString *error)
{
    if (db::engineOf(db) == db::Engine::Sqlite)
        return true; // the file is already this connection's alone
    QSqlQuery q(db);
    return run(q, QStringLiteral("SELECT pg_advisory_xact_lock(7424242)"), error);
}

// What PostgreSQL needs beside our tables so that the statements the shop's SQL is written in
// work there too: iif(condition, then, else) of the reports, and ifnull(value, otherwise) of
// statements written in SQLite's words (COALESCE there); both are inlined by the server.
const char *const ServerSupport[] = {
    "CREATE OR REPLACE FUNCTION iif(boolean, anycompatible, anycompatible) RETURNS anycompatible"
    " LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END'",
    "CREATE OR REPLACE FUNCTION ifnull(anycompatible, anycompatible) RETURNS anycompatible"
    " LANGUAGE sql IMMUTABLE AS 'SELECT COALESCE($1, $2)'",
};

// Runs one step's statements on a database at version `from` and records the step's version; the
// caller holds the transaction.
bool applyStep(QSqlDatabase &db, const UpgradeStep &step, int from, QString *error)
{
    const db::Engine engine = db::engineOf(db);
    QSqlQuery q(db);
    bool ok = true;
    if (engine == db::Engine::Postgres && from == 0)
        for (const char *sql : ServerSupport)
            ok = ok && run(q, QString::fromUtf8(sql), error);
    for (const QString &sql : step.statements)
        ok = ok && run(q, db::dialect::schemaStatement(engine, sql), error);
    for (const QString &sql : engine == db::Engine::Sqlite ? step.sqliteOnly : step.postgresOnly)
        ok = ok && run(q, sql, error);
    return ok && storeVersion(db, step.toVersion, error);
}

} // namespace

int currentVersion()
{
    return upgradeSteps().back().toVersion;
}

int storedVersion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (db::engineOf(db) == db::Engine::Sqlite) {
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    if (!q.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables"
                               " WHERE table_schema = current_schema() AND table_name = '%1'")
                    .arg(QLatin1String(ServerVersionTable)))
        || !q.next())
        return -1;
    if (q.value(0).toInt() == 0)
        return 0;
    if (!q.exec(QStringLiteral("SELECT max(version) FROM %1").arg(QLatin1String(ServerVersionTable))) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool isEmpty(QSqlDatabase &db, QString *error)
{
    bool holds = true;
    return holdsObjects(db, &holds, error) && !holds;
}

bool ensure(QSqlDatabase &db, QString *error, Problem *problem)
{
    Problem ignored = Problem::None;
    if (!problem)
        problem = &ignored;
    *problem = Problem::Failed;
    const int version = storedVersion(db);
    if (version < 0) {
        *error = db.lastError().text().isEmpty() ? QStringLiteral("database unreadable")
                                                 : db.lastError().text();
        return false;
    }
    if (version > currentVersion()) {
        *error = QStringLiteral("database version %1 is newer than this program (%2)")
                     .arg(version).arg(currentVersion());
        *problem = Problem::Newer;
        return false;
    }
    if (version == 0) {
        bool holds = false;
        if (!holdsObjects(db, &holds, error))
            return false;
        if (holds) {
            *error = QStringLiteral("the database holds tables of another program");
            *problem = Problem::Foreign;
            return false;
        }
    }
    for (const UpgradeStep &step : upgradeSteps()) {
        if (step.toVersion <= version)
            continue;
        if (!db.transaction()) {
            *error = db.lastError().text();
            return false;
        }
        bool ok = lockSchemaChanges(db, error);
        // Another desk may have taken this step while this one waited for the lock.
        const int now = ok ? storedVersion(db) : -1;
        ok = ok && now >= 0;
        if (ok && now < step.toVersion)
            ok = applyStep(db, step, now, error);
        if (!ok || !db.commit()) {
            if (ok)
                *error = db.lastError().text();
            db.rollback();
            return false;
        }
    }
    *problem = Problem::None;
    return true;
}

bool isStepVersion(int version)
{
    for (const UpgradeStep &step : upgradeSteps())
        if (step.toVersion == version)
            return true;
    return false;
}

bool build(QSqlDatabase &db, int version, QString *error)
{
    int now = 0;
    for (const UpgradeStep &step : upgradeSteps()) {
        if (step.toVersion > version)
            break;
        if (!applyStep(db, step, now, error))
            return false;
        now = step.toVersion;
    }
    return true;
}

QStringList objectNames()
{
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+(?:TABLE|VIEW)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression drop(
        QStringLiteral("^\\s*DROP\\s+(?:TABLE|VIEW)\\s+(?:IF\\s+EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const UpgradeStep &step : upgradeSteps()) {
        for (const QString &sql : step.statements) {
            if (const auto m = create.match(sql); m.hasMatch())
                names << m.captured(1);
            else if (const auto d = drop.match(sql); d.hasMatch())
                names.removeIf([&](const QString &n) { return n.compare(d.captured(1), Qt::CaseInsensitive) == 0; });
        }
    }
    return names;
}

bool verify(QSqlDatabase &db, QString *error)
{
    for (const QString &name : objectNames()) {
        QSqlQuery q(db);
        // Names come from the schema above, never from outside.
        if (!q.prepare(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(name)) || !q.exec()) {
            *error = name + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

bool insertReferenceRows(QSqlDatabase &db, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    auto run = [&](const QString &sql, const QVariantList &values = {}) { return db::execBound(q, sql, values); };
    // The payment types the front desk and the reports compare by name.
    const std::pair<const char *, QString> payTypes[] = {
        {"01", QStringLiteral("现金")}, {"02", QStringLiteral("卡付")}, {"03", QStringLiteral("银联")}};
    bool ok = true;
    for (const auto &[id, name] : payTypes)
        ok = ok && run(QStringLiteral("INSERT INTO PayType (PayTypeID, PayTypeName) SELECT ?, ?"
                                      " WHERE NOT EXISTS (SELECT 1 FROM PayType WHERE PayTypeName = ?)"),
                       {QLatin1String(id), name, name});
    // Values in a SELECT list have no column type to take on a server, so the parameter row is
    // inserted with VALUES once it is known to be missing.
    ok = ok && run(QStringLiteral("SELECT count(*) FROM MyParameter"));
    const bool parametersMissing = ok && q.next() && q.value(0).toInt() == 0;
    ok = ok
        && (!parametersMissing
            || run(QStringLiteral("INSERT INTO MyParameter (PointID, SysShopName, SysShopAddress, SysShopTel,"
                                  " SysPrintTile, SysPrintFootTtile, SysCent) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("01"), QStringLiteral("美发店"), QString(), QString(),
                    QStringLiteral("收银小票"), QStringLiteral("谢谢惠顾，欢迎再次光临！"), 0}))
        // The counter row must be the only one.
        && run(QStringLiteral("INSERT INTO DJBH (XFLSD) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM DJBH)"));
    if (!ok) {
        *error = q.lastError().text();
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace kirn::schema
