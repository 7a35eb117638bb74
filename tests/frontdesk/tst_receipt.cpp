/*
 * Tests the bill receipt end to end: billReceiptPage lays a BillReceipt out as positioned texts
 * for the Pos58 and Pos76 layouts, and printBillReceipt sends it through a ReceiptPrinter,
 * reporting a PrintResult and messages through a prompter. The helpers below build the expected
 * texts and two fixture bills, the walk-in bill being the member bill with its card data removed.
 * Most layout tests compare exact coordinates and texts. One test measures widths with real font
 * metrics. The last tests print to a PDF file or a private CUPS scheduler and read the text and
 * page size back; the CUPS tests skip themselves when no scheduler runs.
 */
#include "ExactMoney.h"
#include "CupsTestServer.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "printing/PdfFileOutput.h"
#include "receipt/BillReceipt.h"
#include "ui/CjkFont.h"

#include <QFontMetricsF>
#include <QImage>

#include <QTemporaryDir>
#include <QtTest>

// Registers BillReceiptLine with the meta-type system so valueFormats_data can add it as a column
// and valueFormats can QFETCH it.
Q_DECLARE_METATYPE(kirn::frontdesk::BillReceiptLine)

using namespace kirn;
using namespace kirn::frontdesk;
using kirn::printing::PositionedText;
using kirn::printing::PrintResult;
using kirn::printing::ReceiptLayout;
using kirn::printing::ReceiptPage;
using kirn::printing::ReceiptPrinter;
using kirn::test::TestEnvironment;

namespace {

using Texts = QList<PositionedText>;

// Builds an expected text in 9-point 宋体, neither bold nor underlined; the field order (x, y,
// family, size, bold, underline, text) must match PositionedText, whose operator== the comparisons
// rely on.
PositionedText plain(int x, int y, const QString &text)
{
    return {x, y, QStringLiteral("宋体"), 9, false, false, text};
}

// Same as plain but bold; only Pos76 prints its column titles bold.
PositionedText bold(int x, int y, const QString &text)
{
    return {x, y, QStringLiteral("宋体"), 9, true, false, text};
}

// The shop name always sits at y 1, 10 points, bold and underlined; only x changes, because the
// name is centred on the line.
PositionedText header(int x, const QString &shopName)
{
    return {x, 1, QStringLiteral("宋体"), 10, true, true, shopName};
}

// The rule between receipt sections: full-width dashes on Pos58, ASCII hyphens on Pos76.
// columnsNeverRunTogether skips texts starting with either character, since a rule spans the whole
// line.
const QString Dashes14 = QStringLiteral("－－－－－－－－－－－－－－");
const QString Rule36 = QStringLiteral("------------------------------------");

// Shop texts in the order name, phone, address, footer; the footer is printed last on every
// receipt, and tests override name and footer by field.
printing::ShopTexts shop()
{
    return {QStringLiteral("美发沙龙"), QStringLiteral("0571-88886666"), QStringLiteral("文一路1号"),
            QStringLiteral("欢迎光临")};
}

// A member bill of one line: 3 × 20 at 90 % → list 60, amount 54.
BillReceipt memberBill()
{
    // Every other fixture starts from this bill and changes only the fields a test is about.
    BillReceipt r;
    r.shop = shop();
    r.operatorName = QStringLiteral("小李");
    r.printedAt = QDateTime(QDate(2026, 12, 12), QTime(10, 5, 9));
    r.consumeId = QStringLiteral("ZD00000001");
    r.consumeName = QStringLiteral("王芳");
    r.cardId = QStringLiteral("100001");
    r.payTypeName = QStringLiteral("会员卡");
    r.consumeMoney = 54;
    // Line fields are name, quantity, list price, discount percent and amount; an optional sixth
    // field is the stylist's employee id.
    r.lines = {{QStringLiteral("洗剪吹"), 3.0, 20.0, 90.0, 54.0}};
    // Card balance, points and total spent; each prints as its own receipt line, and an empty
    // third value prints its label alone.
    r.member = {946.5, 54.0, 1354.0};
    return r;
}

BillReceipt walkInBill()
{
    // Clearing the card id and the member values removes the card block; the customer name and
    // cash pay type change the signature line.
    BillReceipt r = memberBill();
    r.consumeName = QStringLiteral("散客");
    r.cardId.clear();
    r.payTypeName = QStringLiteral("现金");
    r.member = {};
    return r;
}

Texts pageTexts(ReceiptLayout layout, const BillReceipt &receipt)
{
    // Drops the rest of ReceiptPage, such as lineWidth, which only columnsNeverRunTogether needs.
    return billReceiptPage(layout, receipt).texts;
}

// Compares text by text, so that a failure names the first difference.
bool sameTexts(const Texts &actual, const Texts &expected, QString *why)
{
    // Renders a text as position, size, b/u flags and text, so a failure message shows everything
    // operator== compares except the family.
    const auto describe = [](const PositionedText &t) {
        return QStringLiteral("(%1,%2 %3%4%5 \"%6\")")
            .arg(t.x).arg(t.y).arg(t.pointSize).arg(t.bold ? "b" : "").arg(t.underline ? "u" : "").arg(t.text);
    };
    // Runs to the longer list so that a missing or extra text at the end also fails, reported
    // against "nothing".
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        // Negates operator== rather than using !=, so PositionedText needs only equality.
        if (i >= actual.size() || i >= expected.size() || !(actual.at(i) == expected.at(i))) {
            *why = QStringLiteral("text %1: got %2, expected %3")
                       .arg(i)
                       .arg(i < actual.size() ? describe(actual.at(i)) : QStringLiteral("nothing"),
                            i < expected.size() ? describe(expected.at(i)) : QStringLiteral("nothing"));
            return false;
        }
    }
    return true;
}

// Returns the first text in page order whose text starts with the prefix, so a prefix must be
// unique enough, e.g. 积分 on Pos58 would also match a later 积分-led line.
std::optional<PositionedText> textStartingWith(const Texts &texts, const QString &prefix)
{
    for (const PositionedText &t : texts)
        if (t.text.startsWith(prefix))
            return t;
    return std::nullopt;
}

} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT

private slots:
    // 30 cells of 13 units on 58 mm: name 0-7, 数量 ends at 13, 单价 at 19, 折扣 at 24, 小计 at 30;
    // the figures right-aligned, a free cell between the columns, a line's height between rows.
    void pos58MemberBill()
    {
        // Rows begin one line (30) below the rule at 160. Each figure ends at its column's cell
        // times 13, one unit in: x = end × 13 − width × 13 + 1 with a CJK character two cells
        // wide, e.g. "54.00" gives 30 × 13 − 65 + 1 = 326 and 数量 gives 13 × 13 − 52 + 1 = 118.
        const int b = 190;
        const Texts expected{
            header(140, QStringLiteral("美发沙龙")),
            plain(1, 40, QStringLiteral("日  期:2026-12-12 10:05:09")),
            plain(1, 70, QStringLiteral("消费号:ZD00000001")),
            plain(1, 100, QStringLiteral("顾客姓名:王芳")),
            plain(1, 130, QStringLiteral("名称")),
            plain(118, 130, QStringLiteral("数量")),
            plain(196, 130, QStringLiteral("单价")),
            plain(261, 130, QStringLiteral("折扣")),
            plain(339, 130, QStringLiteral("小计")),
            plain(1, 160, Dashes14),
            plain(1, b, QStringLiteral("洗剪吹")),
            plain(157, b, QStringLiteral("3")),
            plain(183, b, QStringLiteral("20.00")),
            plain(274, b, QStringLiteral("90%")),
            plain(326, b, QStringLiteral("54.00")),
            plain(1, b + 70, QStringLiteral("顾客签名:       支付方式:会员卡")),
            plain(1, b + 100, Dashes14),
            plain(1, b + 130, QStringLiteral("合计金额:￥60.00")),
            plain(1, b + 160, QStringLiteral("优惠金额:￥6.00")),
            plain(1, b + 190, QStringLiteral("应付金额:￥54.00")),
            plain(1, b + 220, Dashes14),
            plain(1, b + 250, QStringLiteral("卡号:100001")),
            plain(1, b + 280, QStringLiteral("卡内余额:￥946.50")),
            plain(1, b + 310, QStringLiteral("积分:54")),
            plain(1, b + 340, QStringLiteral("总消费额:￥1,354.00")),
            plain(1, b + 370, Dashes14),
            plain(1, b + 400, QStringLiteral("预约电话:0571-88886666")),
            plain(1, b + 430, QStringLiteral("店铺地址:文一路1号")),
            plain(1, b + 460, QStringLiteral("欢迎光临")),
        };
        // The signature line lies 70 below the last row (190 + 70), then every further line is 30
        // lower.
        QString why;
        // Checks the whole Pos58 member page; there the cashier is not printed and the card values
        // take one line each.
        QVERIFY2(sameTexts(pageTexts(ReceiptLayout::Pos58, memberBill()), expected, &why), qPrintable(why));
    }

    // A cash receipt prints what was received and the change below the amount due.
    void pos58CashBillShowsReceivedAndChange()
    {
        // received and change are only printed when set; walkInBill leaves them unset.
        BillReceipt receipt = walkInBill();
        receipt.received = 100;
        receipt.change = 46;
        // Same table start as the member bill; only the tail after the row differs.
        const int b = 190;
        const Texts tail{
            plain(1, b + 70, QStringLiteral("顾客签名：     支付方式:现金")),
            plain(1, b + 100, Dashes14),
            plain(1, b + 130, QStringLiteral("合计金额:￥60.00")),
            plain(1, b + 160, QStringLiteral("优惠金额:￥6.00")),
            plain(1, b + 190, QStringLiteral("应付金额:￥54.00")),
            plain(1, b + 220, QStringLiteral("实收金额:￥100.00")),
            plain(1, b + 250, QStringLiteral("找    零:￥46.00")),
            plain(1, b + 280, Dashes14),
            plain(1, b + 310, QStringLiteral("预约电话:0571-88886666")),
            plain(1, b + 340, QStringLiteral("店铺地址:文一路1号")),
            plain(1, b + 370, QStringLiteral("欢迎光临")),
            plain(50, b + 400, QStringLiteral("谢谢光临，欢迎再次光临")),
        };
        // The tail is compared as the last tail.size() texts, so the header and table part are
        // left to other tests.
        const Texts texts = pageTexts(ReceiptLayout::Pos58, receipt);
        QString why;
        // On Pos58 a walk-in receipt ends with a fixed thanks line below the shop footer.
        QVERIFY2(sameTexts(texts.mid(texts.size() - tail.size()), tail, &why), qPrintable(why));
        // Without them (a reprint, a card payment) the receipt has neither line.
        const Texts plainReceipt = pageTexts(ReceiptLayout::Pos58, walkInBill());
        QVERIFY(!textStartingWith(plainReceipt, QStringLiteral("实收金额")));
        QVERIFY(!textStartingWith(plainReceipt, QStringLiteral("找")));
        // Exactly the two lines 实收金额 and 找零 are added, nothing else changes in count.
        QCOMPARE(plainReceipt.size(), texts.size() - 2);
    }

    void pos58WalkInBillHasNoCardLines()
    {
        // Same signature position as the member bill: one row at 190, signature at 260.
        const int b = 190;
        const Texts tail{
            plain(1, b + 70, QStringLiteral("顾客签名：     支付方式:现金")),
            plain(1, b + 100, Dashes14),
            plain(1, b + 130, QStringLiteral("合计金额:￥60.00")),
            plain(1, b + 160, QStringLiteral("优惠金额:￥6.00")),
            plain(1, b + 190, QStringLiteral("应付金额:￥54.00")),
            plain(1, b + 220, Dashes14),
            plain(1, b + 250, QStringLiteral("预约电话:0571-88886666")),
            plain(1, b + 280, QStringLiteral("店铺地址:文一路1号")),
            plain(1, b + 310, QStringLiteral("欢迎光临")),
            plain(50, b + 340, QStringLiteral("谢谢光临，欢迎再次光临")),
        };
        // Without card data the tail goes straight from the amount due to the rule and the shop
        // lines.
        const Texts texts = pageTexts(ReceiptLayout::Pos58, walkInBill());
        QString why;
        QVERIFY2(sameTexts(texts.mid(texts.size() - tail.size()), tail, &why), qPrintable(why));
        // The 15 leading texts are the header, date, bill number, customer name, five column
        // titles, the rule and the row's five texts.
        QCOMPARE(texts.size(), 15 + tail.size());
        // Index 3 is the customer line, right after header, date and bill number.
        QCOMPARE(texts.at(3).text, QStringLiteral("顾客姓名:散客"));
    }

    // 38 cells on 76 mm (508 units, half a cell kept free at the end): 数量 ends at 21, 单价 at
    // 27, 折扣 at 32, 小计 at 38; the second text of a line starts at cell 19 (27 for the cashier).
    void pos76MemberBill()
    {
        // On Pos76 the column titles sit at 100 and the rule at 130, so the first row is at 160.
        const int b = 160;
        // Second texts start at cell 19 (19 × 13 + 1 = 248) and the cashier at cell 27 (352).
        // Figures use the same right alignment as Pos58, e.g. "90%" ends at cell 32: 416 − 39 + 1
        // = 378.
        const Texts expected{
            header(194, QStringLiteral("美发沙龙")),
            plain(1, 40, QStringLiteral("日  期:2026-12-12 10:05:09")),
            plain(352, 40, QStringLiteral("收银员:小李")),
            plain(1, 70, QStringLiteral("消费号:ZD00000001")),
            plain(248, 70, QStringLiteral("顾客姓名:王芳")),
            bold(1, 100, QStringLiteral("名称")),
            bold(222, 100, QStringLiteral("数量")),
            bold(300, 100, QStringLiteral("单价")),
            bold(365, 100, QStringLiteral("折扣")),
            bold(443, 100, QStringLiteral("小计")),
            plain(1, 130, Rule36),
            plain(1, b, QStringLiteral("洗剪吹")),
            plain(261, b, QStringLiteral("3")),
            plain(287, b, QStringLiteral("20.00")),
            plain(378, b, QStringLiteral("90%")),
            plain(430, b, QStringLiteral("54.00")),
            plain(1, b + 50, QStringLiteral("顾客签名:            支付方式:会员卡")),
            plain(1, b + 80, Rule36),
            plain(1, b + 110, QStringLiteral("合计金额:￥60.00")),
            plain(1, b + 140, QStringLiteral("优惠金额:￥6.00")),
            plain(1, b + 170, QStringLiteral("应付金额:￥54.00")),
            plain(1, b + 200, Rule36),
            plain(1, b + 230, QStringLiteral("会员卡号:100001")),
            plain(248, b + 230, QStringLiteral("卡内余额:￥946.50")),
            plain(1, b + 260, QStringLiteral("当前积分:54")),
            plain(248, b + 260, QStringLiteral("总消费额:￥1,354.00")),
            plain(1, b + 290, Rule36),
            plain(1, b + 320, QStringLiteral("预约电话:0571-88886666")),
            plain(1, b + 350, QStringLiteral("店铺地址:文一路1号")),
            plain(206, b + 380, QStringLiteral("欢迎光临")),
        };
        // Unlike Pos58, the signature is 50 below the last row, card values stand two to a line,
        // and the footer is centred: (508 − 96) / 2 = 206 for four characters at 12 units per
        // byte.
        QString why;
        QVERIFY2(sameTexts(pageTexts(ReceiptLayout::Pos76, memberBill()), expected, &why), qPrintable(why));
    }

    void pos76WalkInBillHasNoCardLinesNorThanks()
    {
        // A longer footer checks the centring: nine characters are 18 bytes, (508 − 216) / 2 =
        // 146.
        BillReceipt receipt = walkInBill();
        receipt.shop.footer = QStringLiteral("谢谢惠顾，欢迎再来");
        const Texts texts = pageTexts(ReceiptLayout::Pos76, receipt);
        const int b = 160;
        const Texts tail{
            plain(1, b + 50, QStringLiteral("顾客签名:            支付方式:现金")),
            plain(1, b + 80, Rule36),
            plain(1, b + 110, QStringLiteral("合计金额:￥60.00")),
            plain(1, b + 140, QStringLiteral("优惠金额:￥6.00")),
            plain(1, b + 170, QStringLiteral("应付金额:￥54.00")),
            plain(1, b + 200, Rule36),
            plain(1, b + 230, QStringLiteral("预约电话:0571-88886666")),
            plain(1, b + 260, QStringLiteral("店铺地址:文一路1号")),
            plain(146, b + 290, QStringLiteral("谢谢惠顾，欢迎再来")),
        };
        QString why;
        QVERIFY2(sameTexts(texts.mid(texts.size() - tail.size()), tail, &why), qPrintable(why));
        // The 16 leading texts are the Pos58 15 plus the cashier, which Pos76 prints beside the
        // date.
        QCOMPARE(texts.size(), 16 + tail.size());
    }

    // A cashier's name too long for the rest of the date line goes on a line of its own.
    void pos76LongTextsTakeTheirOwnLine()
    {
        // The cashier text has 11 cells with a two-character name, ending exactly at cell 38 from
        // cell 27; five characters make 17 cells, which do not fit.
        BillReceipt receipt = memberBill();
        receipt.operatorName = QStringLiteral("欧阳娜娜娜");
        const Texts texts = pageTexts(ReceiptLayout::Pos76, receipt);
        // The cashier then takes the next line at x 1 and pushes the bill number down from 70 to
        // 100.
        QCOMPARE(*textStartingWith(texts, QStringLiteral("收银员")), plain(1, 70, QStringLiteral("收银员:欧阳娜娜娜")));
        QCOMPARE(textStartingWith(texts, QStringLiteral("日  期"))->y, 40);
        QCOMPARE(*textStartingWith(texts, QStringLiteral("消费号")), plain(1, 100, QStringLiteral("消费号:ZD00000001")));
    }

    // Who did a line: on 76 mm the column "工号" between the name and the figures, its 工号
    // left-aligned in it (a line without one leaves it empty); on 58 mm a line "技师:" below the
    // figures of a line that has one, the next line a line's height further down.
    void stylistsOnTheReceipt()
    {
        // Only the first line has a stylist, so only it may get a 技师 line on Pos58 and a filled 工号
        // cell on Pos76.
        BillReceipt receipt = memberBill();
        receipt.lines = {{QStringLiteral("洗剪吹"), 3.0, 20.0, 90.0, 54.0, QStringLiteral("A01")},
                         {QStringLiteral("焗油"), 1.0, 30.0, 100.0, 30.0}};
        // consumeMoney is the sum of the two amounts, 54 + 30, so the totals stay consistent.
        receipt.consumeMoney = 84;
        const Texts wide = pageTexts(ReceiptLayout::Pos76, receipt);
        const int b = 160;
        // 工号 starts at cell 12 (12 × 13 + 1 = 157), left-aligned like its value. "100%" has four
        // characters, so it starts at 416 − 52 + 1 = 365.
        const Texts table{
            bold(1, 100, QStringLiteral("名称")),
            bold(157, 100, QStringLiteral("工号")),
            bold(222, 100, QStringLiteral("数量")),
            bold(300, 100, QStringLiteral("单价")),
            bold(365, 100, QStringLiteral("折扣")),
            bold(443, 100, QStringLiteral("小计")),
            plain(1, 130, Rule36),
            plain(1, b, QStringLiteral("洗剪吹")),
            plain(157, b, QStringLiteral("A01")),
            plain(261, b, QStringLiteral("3")),
            plain(287, b, QStringLiteral("20.00")),
            plain(378, b, QStringLiteral("90%")),
            plain(430, b, QStringLiteral("54.00")),
            plain(1, b + 30, QStringLiteral("焗油")),
            plain(261, b + 30, QStringLiteral("1")),
            plain(287, b + 30, QStringLiteral("30.00")),
            plain(365, b + 30, QStringLiteral("100%")),
            plain(430, b + 30, QStringLiteral("30.00")),
            plain(1, b + 80, QStringLiteral("顾客签名:            支付方式:会员卡")),
        };
        QString why;
        // Skips the first five texts: header, date, cashier, bill number and customer name.
        QVERIFY2(sameTexts(wide.mid(5, table.size()), table, &why), qPrintable(why));

        // On Pos58 the stylist goes on its own line at 220, so the next row moves to 250 and the
        // signature to 250 + 70 = 320.
        const Texts narrow = pageTexts(ReceiptLayout::Pos58, receipt);
        const Texts rows{
            plain(1, 190, QStringLiteral("洗剪吹")),
            plain(157, 190, QStringLiteral("3")),
            plain(183, 190, QStringLiteral("20.00")),
            plain(274, 190, QStringLiteral("90%")),
            plain(326, 190, QStringLiteral("54.00")),
            plain(1, 220, QStringLiteral("技师:A01")),
            plain(1, 250, QStringLiteral("焗油")),
            plain(157, 250, QStringLiteral("1")),
            plain(183, 250, QStringLiteral("30.00")),
            plain(261, 250, QStringLiteral("100%")),
            plain(326, 250, QStringLiteral("30.00")),
            plain(1, 320, QStringLiteral("顾客签名:       支付方式:会员卡")),
        };
        // Skips the header, three detail lines, five titles and the rule, the ten texts before the
        // rows.
        QVERIFY2(sameTexts(narrow.mid(10, rows.size()), rows, &why), qPrintable(why));
        QCOMPARE(std::count_if(narrow.cbegin(), narrow.cend(),
                               [](const PositionedText &t) { return t.text.startsWith(QStringLiteral("技师")); }),
                 1);
        // The bill's lines carry their stylist to the receipt.
        BillLine line;
        line.serverName = QStringLiteral("洗剪吹");
        line.employeeId = QStringLiteral("D01");
        QCOMPARE(BillReceipt::forBill(BillHeader{}, {line}).lines.first().employeeId, QStringLiteral("D01"));
    }

    void billWithoutLines_data()
    {
        // layout is an int because the test data carries ReceiptLayout as a plain number and
        // converts it back.
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<int>("signatureY");
        QTest::addColumn<int>("lastY");
        QTest::addColumn<int>("count");
        // Counts are the full pages minus the five row texts. The signature comes one gap below
        // the rule (160 + 70, 130 + 50). The last line moves up by the 30 one row would have
        // taken, e.g. 650 − 30 = 620.
        QTest::newRow("POS58 member: below the rule at 160") << int(ReceiptLayout::Pos58) << false << 230 << 620 << 24;
        QTest::newRow("POS58 walk-in: below the rule at 160") << int(ReceiptLayout::Pos58) << true << 230 << 500 << 20;
        QTest::newRow("POS76 member: below the rule at 130") << int(ReceiptLayout::Pos76) << false << 180 << 510 << 25;
        QTest::newRow("POS76 walk-in: below the rule at 130") << int(ReceiptLayout::Pos76) << true << 180 << 420 << 20;
    }
    void billWithoutLines()
    {
        QFETCH(int, layout);
        QFETCH(bool, walkIn);
        QFETCH(int, signatureY);
        QFETCH(int, lastY);
        QFETCH(int, count);
        BillReceipt receipt = walkIn ? walkInBill() : memberBill();
        // With no lines both the list total and consumeMoney are zero, so the discount prints
        // ￥0.00.
        receipt.lines.clear();
        receipt.consumeMoney = 0;
        const Texts texts = pageTexts(ReceiptLayout(layout), receipt);
        QCOMPARE(texts.size(), count);
        QCOMPARE(textStartingWith(texts, QStringLiteral("顾客签名"))->y, signatureY);
        QCOMPARE(texts.last().y, lastY);
        QCOMPARE(textStartingWith(texts, QStringLiteral("合计金额"))->text, QStringLiteral("合计金额:￥0.00"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("优惠金额"))->text, QStringLiteral("优惠金额:￥0.00"));
    }

    void lineRowsAreALineApart_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QList<int>>("rowYs");
        QTest::addColumn<int>("signatureY");
        // Three rows 30 apart. The signature is the last row plus 70 on Pos58 (250 + 70) and plus
        // 50 on Pos76 (220 + 50).
        QTest::newRow("POS58: 30 apart from 190") << int(ReceiptLayout::Pos58) << QList<int>{190, 220, 250} << 320;
        QTest::newRow("POS76: 30 apart from 160") << int(ReceiptLayout::Pos76) << QList<int>{160, 190, 220} << 270;
    }
    void lineRowsAreALineApart()
    {
        QFETCH(int, layout);
        QFETCH(QList<int>, rowYs);
        QFETCH(int, signatureY);
        BillReceipt receipt = memberBill();
        receipt.lines = {{QStringLiteral("洗发"), 1.0, 30.0, 100.0, 30.0},
                         {QStringLiteral("剪发"), 2.0, 25.0, 80.0, 40.0},
                         {QStringLiteral("焗油"), 1.0, 88.8, 100.0, 88.8}};
        // consumeMoney is the amount due; the list total is Σ quantity × price = 30 + 50 + 88.8 =
        // 168.8, and the discount is their difference, 10.00.
        receipt.consumeMoney = 158.8;
        const Texts texts = pageTexts(ReceiptLayout(layout), receipt);
        // Each row is found by its service name, which is the row's first text.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(textStartingWith(texts, receipt.lines.at(i).serviceName)->y, rowYs.at(i));
        QCOMPARE(textStartingWith(texts, QStringLiteral("顾客签名"))->y, signatureY);
        QCOMPARE(textStartingWith(texts, QStringLiteral("合计金额"))->text, QStringLiteral("合计金额:￥168.80"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("优惠金额"))->text, QStringLiteral("优惠金额:￥10.00"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("应付金额"))->text, QStringLiteral("应付金额:￥158.80"));
    }

    // A name wider than its column prints on a line of its own, the figures on the next.
    void longNameTakesItsOwnLine()
    {
        BillReceipt receipt = memberBill();
        // The six-character name is 12 cells wide, wider than the 58 mm name column (cells 0–7),
        // so its figures drop to 220. The next line keeps the 30 spacing, at 250.
        receipt.lines = {{QStringLiteral("头皮深层护理"), 1.0, 128.0, 100.0, 128.0},
                         {QStringLiteral("洗发"), 1.0, 30.0, 100.0, 30.0}};
        receipt.consumeMoney = 158;
        // The signature follows the last row at 250 + 70 = 320, so the extra line is counted in
        // the page height.
        const Texts texts = pageTexts(ReceiptLayout::Pos58, receipt);
        QCOMPARE(textStartingWith(texts, QStringLiteral("头皮深层护理"))->y, 190);
        QCOMPARE(textStartingWith(texts, QStringLiteral("128.00"))->y, 220);
        QCOMPARE(textStartingWith(texts, QStringLiteral("洗发"))->y, 250);
        QCOMPARE(textStartingWith(texts, QStringLiteral("30.00"))->y, 250);
        QCOMPARE(textStartingWith(texts, QStringLiteral("顾客签名"))->y, 320);
        // On 76 mm the name fits beside the figures.
        const Texts wide = pageTexts(ReceiptLayout::Pos76, receipt);
        QCOMPARE(textStartingWith(wide, QStringLiteral("头皮深层护理"))->y, 160);
        QCOMPARE(textStartingWith(wide, QStringLiteral("128.00"))->y, 160);
    }

    // On paper no text of a row reaches the next one ("100%" and the amount never run
    // together) and none runs past the line: measured with the receipt font at 203 dpi.
    void columnsNeverRunTogether_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("POS58") << int(ReceiptLayout::Pos58);
        QTest::newRow("POS76") << int(ReceiptLayout::Pos76);
    }
    void columnsNeverRunTogether()
    {
        QFETCH(int, layout);
        BillReceipt receipt = memberBill();
        // Large quantities and amounts, up to "16416.00", and a fractional discount push the
        // figure columns to their widest.
        receipt.lines = {{QStringLiteral("男士精剪"), 1.0, 38.0, 100.0, 38.0},
                         {QStringLiteral("离子烫"), 12.0, 1368.0, 100.0, 16416.0},
                         {QStringLiteral("刘海修剪"), 100.0, 10.0, 85.5, 855.0}};
        receipt.consumeMoney = 17309;
        const ReceiptPage page = billReceiptPage(ReceiptLayout(layout), receipt);
        // A tiny image serves only as a paint device whose resolution makes QFontMetricsF measure
        // in receipt units: printing::UnitsPerInch per inch, divided by 0.0254 to get dots per
        // meter.
        QImage device(8, 8, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(printing::UnitsPerInch / 0.0254));
        device.setDotsPerMeterY(qRound(printing::UnitsPerInch / 0.0254));
        // Groups texts by y into one row per printed line; the QMap keeps rows ordered top to
        // bottom.
        QMap<int, QList<PositionedText>> rows;
        for (const PositionedText &t : page.texts)
            if (!t.text.startsWith(QStringLiteral("－")) && !t.text.startsWith(QStringLiteral("-")))
                rows[t.y] << t;
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            QList<PositionedText> texts = row.value();
            // Sorts a row by x, so each text is checked against its right-hand neighbour.
            std::sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.x < b.x; });
            for (int i = 0; i < texts.size(); ++i) {
                const PositionedText &t = texts.at(i);
                QFont font = cjkFont(t.family, t.pointSize, t.bold);
                // The measured right edge uses the same font lookup as printing, cjkFont with the
                // text's family, size and boldness.
                const qreal end = t.x + QFontMetricsF(font, &device).horizontalAdvance(t.text);
                // The last text of a row may reach one unit past lineWidth, since texts start at x
                // 1.
                const int limit = i + 1 < texts.size() ? texts.at(i + 1).x : page.lineWidth + 1;
                QVERIFY2(end <= limit, qPrintable(QStringLiteral("\"%1\" at y %2 ends at %3, the next begins at %4")
                                                      .arg(t.text).arg(t.y).arg(end).arg(limit)));
            }
        }
        // Guards that the widest amount is printed in full, two decimals and no thousands
        // separator.
        QVERIFY(std::any_of(page.texts.cbegin(), page.texts.cend(),
                            [](const PositionedText &t) { return t.text == QStringLiteral("16416.00"); }));
        // On 58 mm the figures leave the names no column: names and the title "名称" stand on
        // lines of their own.
        if (ReceiptLayout(layout) == ReceiptLayout::Pos58) {
            // Here the title 名称 stands alone at 130, the other titles move to 160, and each name's
            // figures follow one line below the name.
            QCOMPARE(textStartingWith(page.texts, QStringLiteral("名称"))->y, 130);
            QCOMPARE(textStartingWith(page.texts, QStringLiteral("数量"))->y, 160);
            QCOMPARE(textStartingWith(page.texts, QStringLiteral("男士精剪"))->y, 220);
            QCOMPARE(textStartingWith(page.texts, QStringLiteral("38.00"))->y, 250);
        }
    }

    void valueFormats_data()
    {
        QTest::addColumn<BillReceiptLine>("line");
        QTest::addColumn<double>("consumeMoney");
        QTest::addColumn<QStringList>("rowTexts");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("due");
        // Column values use two decimals without separators, quantities without decimals and
        // discounts as whole percents; totals carry ￥ and thousands separators.
        QTest::newRow("3 x 20 at 90 %")
            << BillReceiptLine{QStringLiteral("洗剪吹"), 3.0, 20.0, 90.0, 54.0} << 54.0
            << QStringList{"洗剪吹", "3", "20.00", "90%", "54.00"} << "￥60.00" << "￥6.00" << "￥54.00";
        QTest::newRow("thousands in the totals, none in the columns")
            << BillReceiptLine{QStringLiteral("烫发"), 2.0, 1234.5, 80.0, 1975.2} << 1975.2
            << QStringList{"烫发", "2", "1234.50", "80%", "1975.20"} << "￥2,469.00" << "￥493.80" << "￥1,975.20";
        QTest::newRow("two decimals in the columns")
            << BillReceiptLine{QStringLiteral("护理"), 1.0, 38.0, 70.0, 26.6} << 26.6
            << QStringList{"护理", "1", "38.00", "70%", "26.60"} << "￥38.00" << "￥11.40" << "￥26.60";
        QTest::newRow("empty columns print nothing")
            << BillReceiptLine{QStringLiteral("赠送"), std::nullopt, std::nullopt, std::nullopt, std::nullopt} << 0.0
            << QStringList{"赠送"} << "￥0.00" << "￥0.00" << "￥0.00";
        // The due is consumeMoney, not the line amount: 100 listed and 0 paid show a 100 discount
        // and 0 due.
        QTest::newRow("coupon takes the due below the list")
            << BillReceiptLine{QStringLiteral("染发"), 1.0, 100.0, 100.0, 100.0} << 0.0
            << QStringList{"染发", "1", "100.00", "100%", "100.00"} << "￥100.00" << "￥100.00" << "￥0.00";
        // 3 × 0.1 is not exactly 0.3 in binary, yet list total and due both print 0.30 and the
        // discount 0.00, with no stray sign.
        QTest::newRow("binary noise never shows")
            << BillReceiptLine{QStringLiteral("修眉"), 3.0, 0.1, 100.0, 0.3} << 0.3
            << QStringList{"修眉", "3", "0.10", "100%", "0.30"} << "￥0.30" << "￥0.00" << "￥0.30";
    }
    void valueFormats()
    {
        QFETCH(BillReceiptLine, line);
        QFETCH(double, consumeMoney);
        QFETCH(QStringList, rowTexts);
        QFETCH(QString, list);
        QFETCH(QString, discount);
        QFETCH(QString, due);
        BillReceipt receipt = memberBill();
        receipt.lines = {line};
        receipt.consumeMoney = consumeMoney;
        // Only Pos58 is checked; there the single row is the only line at y 190, so collecting by
        // y gives the row in order.
        const Texts texts = pageTexts(ReceiptLayout::Pos58, receipt);
        QStringList row;
        for (const PositionedText &t : texts)
            if (t.y == 190)
                row << t.text;
        // A row with empty optional columns prints the name alone, no empty texts for the missing
        // figures.
        QCOMPARE(row, rowTexts);
        QCOMPARE(textStartingWith(texts, QStringLiteral("合计金额"))->text, QStringLiteral("合计金额:") + list);
        QCOMPARE(textStartingWith(texts, QStringLiteral("优惠金额"))->text, QStringLiteral("优惠金额:") + discount);
        QCOMPARE(textStartingWith(texts, QStringLiteral("应付金额"))->text, QStringLiteral("应付金额:") + due);
    }

    void memberValuesFormats()
    {
        BillReceipt receipt = memberBill();
        // Points print as an integer, the balance with two decimals, and a missing total as its
        // bare label.
        receipt.member = {901.8, 12.0, std::nullopt};
        const Texts texts = pageTexts(ReceiptLayout::Pos58, receipt);
        QCOMPARE(textStartingWith(texts, QStringLiteral("卡内余额"))->text, QStringLiteral("卡内余额:￥901.80"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("积分"))->text, QStringLiteral("积分:12"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("总消费额"))->text, QStringLiteral("总消费额:"));
    }

    // Centred on the line: 80 on 58 mm, (508 - 240) / 2 = 134 on 76 mm.
    void sixteenByteShopNameIsCentredOnTheLine()
    {
        BillReceipt receipt = memberBill();
        receipt.shop.name = QStringLiteral("王氏美发沙龙会所");
        // The expected values are consistent with centring in a width of 400 on Pos58 at 15 units
        // per byte: (400 − 240) / 2 = 80, and (400 − 120) / 2 = 140 for the four-character name.
        QCOMPARE(pageTexts(ReceiptLayout::Pos58, receipt).first(), header(80, QStringLiteral("王氏美发沙龙会所")));
        QCOMPARE(pageTexts(ReceiptLayout::Pos76, receipt).first(), header(134, QStringLiteral("王氏美发沙龙会所")));
    }

    void billValuesFromTheBillModel()
    {
        BillHeader header;
        header.consumeId = QStringLiteral("ZD00000007");
        header.consumeName = QStringLiteral("散客");
        header.payTypeName = QStringLiteral("现金");
        // Money values are built from cents; the receipt must hold them as doubles that compare
        // exactly, e.g. 5400 cents as 54.0.
        header.money = kirn::Money::fromCents(5400);
        BillLine line;
        line.serverName = QStringLiteral("洗剪吹");
        line.quantity = 3;
        line.listPrice = kirn::Money::fromCents(2000);
        line.discount = 90;
        line.salePrice = kirn::Money::fromCents(1800);
        line.amount = kirn::Money::fromCents(5400);
        // With no card id in the header, the receipt counts as a walk-in.
        const BillReceipt receipt = BillReceipt::forBill(header, {line});
        QVERIFY(receipt.isWalkIn());
        QCOMPARE(receipt.consumeId, QStringLiteral("ZD00000007"));
        KIRN_COMPARE_EXACT(receipt.consumeMoney, 54.0);
        QCOMPARE(receipt.lines.size(), 1);
        // The list total comes from quantity × list price, 3 × 20 = 60, not from the sale price or
        // amount.
        KIRN_COMPARE_EXACT(receiptListTotal(receipt.lines), 60.0);
        QCOMPARE(receipt.lines.first().amount, std::optional(54.0));
        QCOMPARE(receipt.lines.first().discount, std::optional(90.0));
    }

    void printsInTheConfiguredLayout_data()
    {
        QTest::addColumn<QString>("printer");
        // A negative layout marks a printer name that must produce no page at all.
        QTest::addColumn<int>("layout"); // -1: nothing printed
        QTest::newRow("POS58") << "POS58" << int(ReceiptLayout::Pos58);
        QTest::newRow("POS76") << "POS76" << int(ReceiptLayout::Pos76);
        // Only the names POS58 and POS76 select a layout; any other name, including an empty one,
        // is silently not printed, with no message.
        QTest::newRow("other name prints nothing") << "POS80" << -1;
        QTest::newRow("empty prints nothing") << "" << -1;
    }
    void printsInTheConfiguredLayout()
    {
        QFETCH(QString, printer);
        QFETCH(int, layout);
        TestEnvironment env(false);
        env.context().configuration().printer = printer;
        // The printer reads its layout from the configuration in env.context(), so the
        // configuration must be set before the ReceiptPrinter is built.
        const PrintResult result = printBillReceipt(ReceiptPrinter(env.context()), env.prompter, memberBill());
        QVERIFY(env.prompter.messages.isEmpty());
        if (layout < 0) {
            QCOMPARE(result.status, PrintResult::Status::NotPrinted);
            QVERIFY(env.pageOutput.pages.isEmpty());
            return;
        }
        QVERIFY(result.wasPrinted());
        QCOMPARE(env.pageOutput.pages.size(), 1);
        // The printed page must be exactly the page billReceiptPage builds for that layout.
        QCOMPARE(env.pageOutput.lastPage().texts, pageTexts(ReceiptLayout(layout), memberBill()));
        // The job name is a fixed label followed by the bill number.
        QCOMPARE(env.pageOutput.lastPage().jobName, QStringLiteral("收款单据 ZD00000001"));
    }

    void printFailureSaysSoAndIsPassedOn()
    {
        TestEnvironment env(false);
        // Makes the next page output fail, so the failure path runs without a real printer.
        env.pageOutput.failNext();
        const PrintResult result = printBillReceipt(ReceiptPrinter(env.context()), env.prompter, walkInBill());
        QVERIFY(result.hasFailed());
        // A failed print shows exactly one error message and records no page.
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("打印出错！")});
        QVERIFY(env.pageOutput.pages.isEmpty());
    }

    void pos58ReceiptReadBackFromPdf_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::newRow("member") << false;
        QTest::newRow("walk-in") << true;
    }
    void pos58ReceiptReadBackFromPdf()
    {
        QFETCH(bool, walkIn);
        QTemporaryDir dir;
        // The PDF goes to a temporary directory removed when dir leaves scope, after all reads
        // below.
        printing::PdfFileOutput pdf(dir.filePath(QStringLiteral("bill.pdf")));
        const ReceiptPage page = billReceiptPage(ReceiptLayout::Pos58, walkIn ? walkInBill() : memberBill());
        // This constructor takes the output and the printer name directly, bypassing the
        // configuration.
        QVERIFY(ReceiptPrinter(pdf, QStringLiteral("POS58")).print(page).wasPrinted());
        const QString text = test::pdfText(pdf.filePath());
        QString why;
        // Every text of the page must appear in the extracted PDF text in page order; the failure
        // message includes the whole text.
        QVERIFY2(test::containsInOrder(text, test::textsOf(page), &why), qPrintable(why + "\n" + text));
        // The card number line appears only on the member receipt.
        QCOMPARE(test::squeezed(text).contains(QStringLiteral("卡号:100001")), !walkIn);
        const std::optional<QSizeF> size = test::pdfPageSize(pdf.filePath());
        QVERIFY(size);
        // The page width must be 58 mm in points, 58 × 72 / 25.4 ≈ 164.4, within one point.
        QVERIFY2(qAbs(size->width() - 58 * 72 / 25.4) < 1, qPrintable(QString::number(size->width())));
    }

    // A member receipt on the system's default printer, a cups-pdf queue of a private cupsd
    // whose own paper is A4: the receipt comes out on the receipt paper of its layout, read back
    // from the PDF.
    void receiptThroughCupsOnItsOwnPaper_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<double>("paperMm");
        QTest::newRow("POS58") << "POS58" << 58.0;
        QTest::newRow("POS76") << "POS76" << 76.0;
    }
    void receiptThroughCupsOnItsOwnPaper()
    {
        QFETCH(QString, printer);
        QFETCH(double, paperMm);
        // Each test starts its own scheduler; an isRunning check is required before any queue
        // call.
        test::CupsTestServer cups;
        if (!cups.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + cups.skipReason()));
        QVERIFY2(cups.addPdfQueue(QStringLiteral("receipts")), qPrintable(cups.lastError()));
        QVERIFY2(cups.setDefaultQueue(QStringLiteral("receipts")), qPrintable(cups.lastError()));

        TestEnvironment env(false);
        // Sends the job to the system default queue, which the lines above set to the PDF queue.
        env.printToDefaultPrinter();
        env.context().configuration().printer = printer;
        BillReceipt receipt = memberBill();
        // Received and change are set so the cash lines are also checked through the print path.
        receipt.received = 60;
        receipt.change = 6;
        QVERIFY(printBillReceipt(ReceiptPrinter(env.context()), env.prompter, receipt).wasPrinted());
        QVERIFY(env.prompter.messages.isEmpty());

        // Waits for exactly one PDF; the scheduler's log tail explains a missing or extra file.
        const QStringList pdfs = cups.waitForPdfs(1);
        QVERIFY2(pdfs.size() == 1, qPrintable(cups.logTail()));
        const QString text = test::pdfText(pdfs.first());
        QString why;
        // receiptLayoutNamed must know both printer names of the test data, or the dereference
        // fails.
        const ReceiptPage page = billReceiptPage(*printing::receiptLayoutNamed(printer), receipt);
        QVERIFY2(test::containsInOrder(text, test::textsOf(page), &why), qPrintable(why + "\n" + text));
        QVERIFY(test::squeezed(text).contains(QStringLiteral("实收金额:￥60.00")));
        // The page prints spaces inside 找零 and the check omits them, so it relies on squeezed
        // removing that whitespace.
        QVERIFY(test::squeezed(text).contains(QStringLiteral("找零:￥6.00")));
        const std::optional<QSizeF> size = test::pdfPageSize(pdfs.first());
        QVERIFY(size);
        // Width within 1.5 points of the layout's paper. The height must fall clearly below an A4
        // sheet (297 mm ≈ 841.9 points), so the A4 queue default was not used.
        QVERIFY2(qAbs(size->width() - paperMm * 72 / 25.4) < 1.5, qPrintable(QString::number(size->width())));
        QVERIFY2(size->height() < 297 * 72 / 25.4 - 20, qPrintable(QString::number(size->height())));
        // The shop name stands centred on the paper, not in the corner of a sheet.
        const QList<test::PdfWord> words = test::pdfWords(pdfs.first());
        const auto shopName = test::pdfWord(words, QStringLiteral("美发沙龙"));
        QVERIFY(shopName);
        // On 58 mm paper (≈164.4 points) the name must start past ≈41.1 points, a quarter of the
        // width.
        QVERIFY2(shopName->xMin > size->width() / 4, qPrintable(QString::number(shopName->xMin)));
    }

    void noDefaultPrinterIsAFailure()
    {
        test::CupsTestServer cups;
        if (!cups.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + cups.skipReason()));
        TestEnvironment env(false);
        // No queue is added here, so this private scheduler has no default printer to print to.
        env.printToDefaultPrinter();
        const PrintResult result = printBillReceipt(ReceiptPrinter(env.context()), env.prompter, memberBill());
        QVERIFY(result.hasFailed());
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("打印出错！")});
    }
};

// Creates the application QTest needs; the fonts and QFontMetricsF used above need a Qt
// application object.
QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
