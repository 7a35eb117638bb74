/*
 * Drives the card-sale window Tfmsellcard inside a TestEnvironment and checks what each action
 * leaves behind: the database rows, the card, the prompts and the printed pages. The actions
 * covered are a sale, a refused sale, a card pulled out mid-sale, a refused commit, a correction,
 * a deletion and a receipt. Each test builds its own Shop, so no rows, counters, prompts or card
 * contents carry from one test to the next. Shop::sell fills the form from a SaleInput and clicks
 * the sale button. It counts the sale as done when saleFootprint changed between before and after.
 * Prompts are answered from the prompter's queue, which a test fills before the click that raises
 * them.
 */
#include "ExactMoney.h"
#include "CardTestRig.h"
#include "CardWindowFixture.h"
#include "TestEnvironment.h"
#include "WidgetLookup.h"

#include "MemberPassword.h"
#include "member/MemberRepository.h"
#include "queries/BusinessStatistics.h"
#include "ui/DataGrid.h"
#include "windows/Tfm_modifysk.h"
#include "windows/Tfmsellcard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;
using kirn::test::yuan;
using namespace kirn::test::widgets;

namespace {

// The defaults describe a sale that the window accepts: number 100001 of type 银卡, listed at 1000,
// sold for 800, 1000 usable, nothing owed, paid by 现金, with M001 in edtmanid. The refusal tests
// change exactly one field.
struct SaleInput
{
    QString number = QStringLiteral("100001");
    QString type = QStringLiteral("银卡");
    QString listPrice = QStringLiteral("1000");
    QString salePrice = QStringLiteral("800");
    QString usable = QStringLiteral("1000");
    QString owed = QStringLiteral("0");
    QString payType = QStringLiteral("现金");
    QString manual = QStringLiteral("M001");
};


// The type goes in as edit text, so a name that is not in the list (钻石卡) or an empty one can be
// typed. The payment type is picked with findText. A text with no matching item gives -1, which
// clears the selection; this is how the empty payment type is produced.
void fill(Tfmsellcard &w, const SaleInput &in)
{
    box(w, "edticid")->setText(in.number);
    combo(w, "cmbctype")->setEditText(in.type);
    box(w, "kbj")->setText(in.listPrice);
    box(w, "ksj")->setText(in.salePrice);
    box(w, "kye")->setText(in.usable);
    box(w, "kqk")->setText(in.owed);
    combo(w, "cmbpaytype")->setCurrentIndex(combo(w, "cmbpaytype")->findText(in.payType));
    box(w, "edtmanid")->setText(in.manual);
}

// Reads the boxes back in the same order fill writes them, so a test can compare the whole form
// against one list.
QStringList formTexts(Tfmsellcard &w)
{
    return {box(w, "edticid")->text(), combo(w, "cmbctype")->currentText(), box(w, "kbj")->text(),
            box(w, "ksj")->text(), box(w, "kye")->text(), box(w, "kqk")->text(),
            combo(w, "cmbpaytype")->currentText(), box(w, "edtmanid")->text()};
}

// Rows of the three sale tables and the two counters a sale draws from.
QString saleFootprint(TestEnvironment &env)
{
    // The text has the form "cards/members/sales/counter/counter". Any written row or any advanced
    // DJBH counter changes it, but the comparison does not say which part moved.
    return env.scalar("SELECT (SELECT count(*) FROM ICcard) || '/' || (SELECT count(*) FROM Member) || '/'"
                      " || (SELECT count(*) FROM CardSailer) || '/' || XFLSD || '/' || KXSDH FROM DJBH")
        .toString();
}

// Expected values in the tests are columns joined by '|', with reals written with one decimal,
// e.g. "1000.0".
QString row(TestEnvironment &env, const QString &sql)
{
    return env.rowText(sql);
}

class Shop
{
public:
    // The card types are added before the window is built, and the type list the window shows is
    // the one typeListComesFromTheCardTypes checks.
    explicit Shop(bool cardLayer)
    {
        QVERIFY(test::addCardTypes(env));
        // The operator name is set before the window exists; it later appears on the receipt and
        // in log records as 小李.
        env.context().loggedInOperator().loginName = QStringLiteral("小李");
        // Without a CardTestRig the sale runs with card work off, which is the path that
        // saleWithoutCardsWritesTheThreeRows and the "cards off" commit row test.
        if (cardLayer)
            rig = std::make_unique<CardTestRig>(env);
        window = std::make_unique<Tfmsellcard>(env.context());
        window->show();
        window->activateWindow();
        // Waiting for activation lets later focus checks and key clicks reach this window.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Returns true only if the footprint changed. A refused sale leaves it equal, so tests assert
    // both outcomes through this result.
    bool sell(const SaleInput &in = {})
    {
        const QString before = saleFootprint(env);
        fill(*window, in);
        click(*window, "SpeedButton1");
        return saleFootprint(env) != before;
    }

    // env is declared first, so it is destroyed last, after the window and the rig that were built
    // from it.
    TestEnvironment env;
    std::unique_ptr<CardTestRig> rig;
    std::unique_ptr<Tfmsellcard> window;
};

} // namespace

class TestCardSale : public QObject
{
    Q_OBJECT

private slots:
    // Two card types give two items, in the order 银卡 then 金卡. The combo must stay editable so that
    // a type not in the list can be typed.
    void typeListComesFromTheCardTypes()
    {
        Shop shop(false);
        QComboBox *types = combo(*shop.window, "cmbctype");
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(0), QStringLiteral("银卡"));
        QCOMPARE(types->itemText(1), QStringLiteral("金卡"));
        QVERIFY(types->isEditable());
        QCOMPARE(shop.window->windowTitle(), QStringLiteral("卡销售"));
        QStringList titles;
        for (const GridColumn &c : shop.window->salesGrid()->columns())
            titles << c.title;
        // The grid titles are compared as stored, including their "卡销售|" prefix.
        QCOMPARE(titles, (QStringList{"卡销售|自动编号", "卡销售|原单据号", "卡销售|卡号", "卡销售|会员姓名"}));
    }

    // Card work off: the three rows, the boxes cleared (payment type kept), the receipt question.
    void saleWithoutCardsWritesTheThreeRows()
    {
        Shop shop(false);
        TestEnvironment &env = shop.env;
        // Cancel answers the receipt question, so no page is printed, as the check on pageOutput
        // confirms.
        env.prompter.queue(PromptAnswer::Cancel);
        QVERIFY(shop.sell());

        QCOMPARE(env.prompter.messages.size(), 1);
        QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("收银提成"));
        QCOMPARE(env.prompter.messages.first().text, QStringLiteral("打印收款单据吗？"));
        QVERIFY(env.pageOutput.pages.isEmpty());

        // With no card in play, the card row still gets the shop code 07 and 50 in ICcent. The
        // dates are the environment's fixed day, 2026-12-12.
        QCOMPARE(row(env, "SELECT ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice,"
                          " ICcardSailPrice, ICUseMoney, icown, ICcent, JMSID FROM ICcard"),
                 QStringLiteral("100001|01|2026-12-12|1000.0|800.0|1000.0|0.0|50|07"));
        // Member ID, card ID and name all hold the card number, since the form has no name box.
        // The balance is the usable 1000, not the 800 price.
        QCOMPARE(row(env, "SELECT MemberID, MemberCardID, MemberName, MemberCardType,"
                          " MemberUseState, MemberRemainSuM, MemberCent, MemberDiscount,"
                          " MemberconGoodsdis, MemberconTreatdis, MemberconNursedis, owemoney,"
                          " MemberFristTime FROM Member"),
                 QStringLiteral("100001|100001|100001|银卡|1|1000.0|50|90.0|95.0|92.0|85.0|0.0|2026-12-12"));
        // The initial password "1", stored moved up by ten.
        QCOMPARE(row(env, "SELECT MemberPassword FROM Member"), QStringLiteral(";"));
        // ZD00000001 and SK00000001 are the first numbers of the two series in a fresh
        // environment. The paytype is the combo text kept from the form.
        QCOMPARE(row(env, "SELECT ConsumeID, SailCardID, SailCardManID, CardID,"
                          " MemberName, Sailcarddate, paytype FROM CardSailer"),
                 QStringLiteral("ZD00000001|SK00000001|M001|100001|100001|2026-12-12|现金"));
        // A sale is not logged.
        QCOMPARE(test::rowsOf(env, "logrecord"), 0);

        // The four amount boxes reset to "0" rather than to empty.
        QCOMPARE(formTexts(*shop.window), (QStringList{"", "", "0", "0", "0", "0", "现金", ""}));
        DataGrid *grid = shop.window->salesGrid();
        // The grid is left on the new sale, so the correction and delete buttons act on it without
        // a row being picked.
        QCOMPARE(grid->value(grid->currentRow(), QStringLiteral("SailCardID")).toString(), QStringLiteral("SK00000001"));
        KIRN_VERIFY_BALANCES(env);
    }

    // Sold for 800 with 1000 usable: the card and the member's account both hold the usable
    // 1000; the 800 taken at the till is what the turnover counts.
    void saleIssuesTheCard()
    {
        Shop shop(true);
        // The blank card has to be in the reader before the click; otherwise the sale is refused.
        QVERIFY(shop.rig->insertBlankCard("c1"));
        shop.env.prompter.queue(PromptAnswer::Cancel);
        QVERIFY(shop.sell());
        // Only the receipt question appears, so issuing the card raised no message.
        QCOMPARE(shop.env.prompter.texts(), QStringList{"打印收款单据吗？"});

        const cards::layout::CardContents card = shop.rig->contents("c1");
        QVERIFY(card.issued);
        QCOMPARE(card.number, QStringLiteral("100001"));
        QCOMPARE(card.shop, QStringLiteral("07"));
        QCOMPARE(card.balance, 1000.0f);
        QCOMPARE(card.usableAmount, 1000.0f);
        // The card is issued with 50 points, the same value that the card row stores in ICcent.
        QCOMPARE(card.points, 50.0f);
        QCOMPARE(card.spending, 0.0f);
        KIRN_COMPARE_EXACT(shop.env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), 1000.0);
        KIRN_COMPARE_EXACT(shop.env.scalar("SELECT XFJE FROM vw_memberconall WHERE contype = '售卡'").toDouble(), 1000.0);
        KIRN_COMPARE_EXACT(shop.env.scalar("SELECT sailcardmoney FROM vw_sailcardmoney").toDouble(), 800.0);
        KIRN_VERIFY_BALANCES(shop.env);
    }

    // A card sold with a bonus: the card, the books, the receipt and the front desk agree on the
    // usable amount, and the first card payment leaves card and books agreeing on what is left;
    // the turnover and the statistics count the 800 taken.
    void bonusSaleAgreesEverywhere()
    {
        Shop shop(true);
        TestEnvironment &env = shop.env;
        QVERIFY(shop.rig->insertBlankCard("c1"));
        // Nothing is queued this time, so the receipt question is not cancelled and the receipt
        // page is printed. The next lines read that page.
        QVERIFY(shop.sell());
        const QStringList receipt = test::textsOf(env.pageOutput.lastPage());
        QVERIFY(receipt.contains(QStringLiteral("  购卡   100001  ￥800.00")));
        QVERIFY(receipt.contains(QStringLiteral(" 卡内可用金额：￥1,000.00")));
        QCOMPARE(shop.rig->contents("c1").balance, 1000.0f);
        // The front desk shows and charges the balance of record, recomputed from the movements.
        QString error;
        frontdesk::MemberRepository members(env.db());
        // refreshFromMovements recomputes MemberRemainSuM from the stored movements. The balance
        // must still read 1000 afterwards, so the 售卡 movement carries the usable amount and not
        // the price.
        QVERIFY2(members.refreshFromMovements(QStringLiteral("100001"), QStringLiteral("100001"), &error), qPrintable(error));
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), 1000.0);
        // After this card payment the card shows 950, which is 50 less than the 1000 it was issued
        // with.
        QVERIFY(shop.rig->layer().paycard(QStringLiteral("100001"), yuan(950), yuan(50), 50));
        QCOMPARE(shop.rig->contents("c1").balance, 950.0f);
        // The statistics cover the single day of the sale. Cash is 800 because the default payment
        // type is 现金.
        const std::optional<reports::BusinessFigures> figures
            = reports::BusinessStatistics(env.db()).compute({QStringLiteral("2026-12-12"), QStringLiteral("2026-12-12")});
        QVERIFY(figures);
        KIRN_COMPARE_EXACT(figures->cardSales, 800.0);
        KIRN_COMPARE_EXACT(figures->turnover, 800.0);
        KIRN_COMPARE_EXACT(figures->cash, 800.0);
        KIRN_COMPARE_EXACT(figures->cardBalances, 1000.0);
        KIRN_VERIFY_BALANCES(env);
    }

    // Each row names the SaleInput field to overwrite, the text to type there and the one message
    // expected. The blanks-only number counts as empty. 1234567 has seven digits. 200001 is a
    // stock card and 300001 a member, both inserted by the test. "8OO" uses letters, and 20000000
    // lies above the 10000000 limit.
    void refusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no card number") << "number" << "  " << "卡号不能为空";
        QTest::newRow("no type") << "type" << "" << "卡类型不能为空";
        QTest::newRow("no payment type") << "payType" << "" << "售卡支付类型不能为空";
        QTest::newRow("number the card cannot hold") << "number" << "1234567" << "IC卡只能存放6位以内的卡号，卡号“1234567”太长";
        QTest::newRow("number in stock") << "number" << "200001" << "此卡系统已经存在，请重新输入卡号";
        QTest::newRow("number of a member") << "number" << "300001" << "此卡系统已经存在，请重新输入卡号";
        QTest::newRow("type that does not exist") << "type" << "钻石卡" << "卡类型不存在";
        QTest::newRow("selling price not a number") << "salePrice" << "8OO" << "卡售价“8OO”不是有效的金额，请重新输入";
        QTest::newRow("usable amount empty") << "usable" << "" << "卡可用额不能为空";
        QTest::newRow("negative list price") << "listPrice" << "-1" << "卡标价不能为负数";
        QTest::newRow("usable amount beyond the card") << "usable" << "20000000" << "卡可用额不能超过10000000元";
        QTest::newRow("owed not a number") << "owed" << "x" << "卡欠款“x”不是有效的金额，请重新输入";
    }
    // Nothing reaches the database, the counters or the card; the boxes keep what was typed.
    void refusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Shop shop(true);
        TestEnvironment &env = shop.env;
        // A card row with ICAddstock 1, so the number is already taken by stock.
        QVERIFY(env.exec("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICcardPrice, ICcardSailPrice, ICUseMoney, ICAddstock)"
                         " VALUES ('200001', '01', 500, 500, 500, 1)"));
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberCardID, MemberName) VALUES ('300001', '300001', '王芳')"));
        QVERIFY(shop.rig->insertBlankCard("c1"));
        // The card's raw memory is kept so the test can prove, byte for byte, that nothing was
        // written to it.
        const QByteArray blank = shop.rig->card("c1")->memory();
        const QString before = saleFootprint(env);

        SaleInput in;
        // Maps each field name used by the data rows to the SaleInput member it overwrites.
        QHash<QString, QString *> fields{{"number", &in.number},       {"type", &in.type},       {"payType", &in.payType},
                                         {"salePrice", &in.salePrice}, {"usable", &in.usable},   {"listPrice", &in.listPrice},
                                         {"owed", &in.owed}};
        *fields.value(field) = typed;
        QVERIFY(!shop.sell(in));
        QCOMPARE(env.prompter.texts(), QStringList{message});
        QCOMPARE(saleFootprint(env), before);
        QCOMPARE(shop.rig->card("c1")->memory(), blank);
        // Reads are allowed on a refused sale. Any recorded reader call starting with IC_Write or
        // IC_Change fails the test, and that call is shown as the message.
        for (const QString &call : shop.rig->reader().calls())
            QVERIFY2(!call.startsWith("IC_Write") && !call.startsWith("IC_Change"), qPrintable(call));
        // The boxes still hold what was typed, so the operator can correct the one field and try
        // again.
        QCOMPARE(box(*shop.window, "edticid")->text(), in.number);
        QCOMPARE(combo(*shop.window, "cmbctype")->currentText(), in.type);
    }

    // A card the system issued before is refused; nothing of the sale stays, so the number can
    // be sold on a blank card at once.
    void issuedCardLeavesNoHalfSoldNumber()
    {
        Shop shop(true);
        TestEnvironment &env = shop.env;
        // The inserted card was issued before with number 555 and a balance of 20. The sale must
        // leave both unchanged.
        CardIssue other;
        other.cardNumber = QStringLiteral("555");
        other.balance = yuan(20);
        other.blankPsc = QStringLiteral("2B2B2B");
        QVERIFY(shop.rig->insertIssuedCard("old", other));
        const QString before = saleFootprint(env);

        QVERIFY(!shop.sell());
        QVERIFY2(env.prompter.texts().contains(QStringLiteral("卡已经初始化")), qPrintable(env.prompter.texts().join('|')));
        QVERIFY(!env.prompter.texts().contains(QStringLiteral("打印收款单据吗？")));
        QCOMPARE(saleFootprint(env), before);
        QCOMPARE(shop.rig->contents("old").number, QStringLiteral("555"));
        QCOMPARE(shop.rig->contents("old").balance, 20.0f);
        // After the refusal the form is not cleared: the number and the price are still in their
        // boxes.
        QCOMPARE(box(*shop.window, "edticid")->text(), QStringLiteral("100001"));
        QCOMPARE(box(*shop.window, "ksj")->text(), QStringLiteral("800"));

        env.prompter.clear();
        // Swaps the issued card for a blank one. The click reuses the values still in the boxes
        // instead of filling the form again.
        QVERIFY(shop.rig->store().remove());
        QVERIFY(shop.rig->insertBlankCard("new"));
        env.prompter.queue(PromptAnswer::Cancel);
        click(*shop.window, "SpeedButton1");
        QCOMPARE(env.prompter.texts(), QStringList{"打印收款单据吗？"});
        QCOMPARE(shop.rig->contents("new").number, QStringLiteral("100001"));
        // Exactly one sale row exists, so the refused attempt left no row that would block the
        // number.
        QCOMPARE(test::rowsOf(env, "CardSailer"), 1);
        KIRN_VERIFY_BALANCES(env);
    }

    // The card leaves the reader after n card operations, for every n of a sale: either the sale
    // is stored and the card carries the whole account (or, pulled before the first write,
    // nothing), or nothing of the sale is stored and the operator was told.
    void cardPulledOutAtEachStep()
    {
        // There is no upper bound on n. The loop stops at the first n where the card was still in
        // the reader after the sale, meaning the sale needed fewer than n card operations.
        for (int n = 0;; ++n) {
            Shop shop(true);
            TestEnvironment &env = shop.env;
            QVERIFY(shop.rig->insertBlankCard("c1"));
            const QByteArray blank = shop.rig->card("c1")->memory();
            const QString before = saleFootprint(env);
            // Each iteration uses a fresh Shop, so every n starts from the same blank card and
            // empty tables.
            shop.rig->reader().pullCardOutAfter(n);
            env.prompter.queue(PromptAnswer::Cancel);
            const bool sold = shop.sell();
            // An empty slot after the sale means the pull-out actually happened during this sale.
            const bool pulled = shop.rig->store().slot().card.isEmpty();
            const QString step = QStringLiteral("pulled after %1 operations: ").arg(n) + env.prompter.texts().join('|');
            const cards::layout::CardContents card = shop.rig->contents("c1");
            if (sold) {
                QVERIFY2(card.issued ? card.number == "100001" && card.balance == 1000.0f && card.points == 50.0f
                                     : shop.rig->card("c1")->memory() == blank,
                         qPrintable(step));
                QVERIFY2(env.prompter.texts().endsWith(QStringLiteral("打印收款单据吗？")), qPrintable(step));
            } else {
                QVERIFY2(saleFootprint(env) == before, qPrintable(step));
                QVERIFY2(!env.prompter.texts().isEmpty(), qPrintable(step));
                // The operator puts the same card back and sells again: the number is free and
                // the card takes the whole account.
                QString error;
                // Stops any further pull-out, so the retry runs to the end. The card is reinserted
                // only when it was actually pulled.
                shop.rig->cancelPullOut();
                QVERIFY2(!pulled || shop.rig->store().insert(QStringLiteral("c1"), &error), qPrintable(error));
                env.prompter.clear();
                env.prompter.queue(PromptAnswer::Cancel);
                QVERIFY2(shop.sell(), qPrintable(step + " / retry: " + env.prompter.texts().join('|')));
                const cards::layout::CardContents again = shop.rig->contents("c1");
                // settledValues is read here, so a card left partly written by the interrupted
                // attempt must still settle to the full 1000 after the retry.
                QVERIFY2(again.issued && again.number == "100001" && again.settledValues().balance == 1000.0f,
                         qPrintable(step));
                // Exactly one sale row exists after the retry, so the interrupted attempt stored
                // no row of its own.
                QCOMPARE(test::rowsOf(env, "CardSailer"), 1);
            }
            KIRN_VERIFY_BALANCES(env);
            // A sale with no pull-out must have issued the card. n above 10 requires the sale to
            // use at least 10 card operations before the loop can end.
            if (!pulled) {
                QVERIFY2(sold && card.issued, qPrintable(step));
                QVERIFY(n > 10);
                break;
            }
        }
    }

    // The sale is written only when the whole transaction commits: a database that refuses the
    // commit after the card was issued is reported with the card number the card now carries.
    void refusedCommitStoresNothing_data()
    {
        // Each row gives whether cards are on and the start of the one message expected. The
        // card-on message names the number already written to the card.
        QTest::addColumn<bool>("cardLayer");
        QTest::addColumn<QString>("message");
        QTest::newRow("cards off") << false << "售卡数据保存出错，本次售卡没有完成！";
        QTest::newRow("card issued") << true << "售卡数据保存出错！IC卡已经写成卡号100001，但系统中没有这次售卡的记录。";
    }
    void refusedCommitStoresNothing()
    {
        QFETCH(bool, cardLayer);
        QFETCH(QString, message);
        Shop shop(cardLayer);
        TestEnvironment &env = shop.env;
        if (cardLayer)
            QVERIFY(shop.rig->insertBlankCard("c1"));
        // The environment makes the commit fail once a CardSailer row has been inserted, so the
        // sale gets as far as its last table before the commit is refused.
        QVERIFY(env.refuseCommitAfterInsert("CardSailer"));
        const QString before = saleFootprint(env);
        QVERIFY(!shop.sell());
        QCOMPARE(env.prompter.messages.size(), 1);
        // startsWith is used because the message may continue after the expected text.
        QVERIFY2(env.prompter.lastText().startsWith(message), qPrintable(env.prompter.lastText()));
        // The footprint is unchanged, counters included, so the numbers drawn for the sale are not
        // used up either.
        QCOMPARE(saleFootprint(env), before);
    }

    void enterInTheNumberBoxChecksTheNumber()
    {
        Shop shop(false);
        // This number exists only as a card row, with no member, which is enough for Enter to
        // refuse it.
        QVERIFY(shop.env.exec("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICcardPrice, ICcardSailPrice, ICUseMoney)"
                              " VALUES ('200001', '01', 500, 500, 500)"));
        QLineEdit *number = box(*shop.window, "edticid");
        number->setFocus();
        number->setText(QStringLiteral("200001"));
        QTest::keyClick(number, Qt::Key_Return);
        // Enter in the number box uses a different wording from the refusal at sale time,
        // 此卡系统已经存在.
        QCOMPARE(shop.env.prompter.texts(), QStringList{"该卡号已经存在，请重新输入卡号"});
        // The number is left selected with focus kept, so typing replaces it at once.
        QCOMPARE(number->selectedText(), QStringLiteral("200001"));
        QVERIFY(number->hasFocus());

        shop.env.prompter.clear();
        number->setText(QStringLiteral("200002"));
        QTest::keyClick(number, Qt::Key_Return);
        QVERIFY(shop.env.prompter.messages.isEmpty());
        // A free number raises no message and moves focus on to the type combo.
        QVERIFY(combo(*shop.window, "cmbctype")->hasFocus());
        // Enter goes on through the boxes as Tab does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(box(*shop.window, "kbj")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(box(*shop.window, "ksj")->hasFocus());
    }

    void deleteSaleWithoutConsumption()
    {
        Shop shop(true);
        TestEnvironment &env = shop.env;
        QVERIFY(shop.rig->insertBlankCard("c1"));
        env.prompter.queue(PromptAnswer::Cancel);
        QVERIFY(shop.sell());
        env.prompter.clear();

        // The first confirmation is cancelled. The check that its default answer is Cancel,
        // together with the unchanged row count, shows that cancelling deletes nothing.
        env.prompter.queue(PromptAnswer::Cancel);
        click(*shop.window, "SpeedButton5");
        QCOMPARE(env.prompter.messages.size(), 1);
        QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("程序提示"));
        QCOMPARE(env.prompter.messages.first().text,
                 QStringLiteral("确定要删除已售卡记录、售卡提成信息、会员信息记录和卡信息记录"));
        QCOMPARE(env.prompter.messages.first().defaultAnswer, PromptAnswer::Cancel);
        QCOMPARE(test::rowsOf(env, "CardSailer"), 1);

        // With nothing queued this time the question is not cancelled, and the sale, the member
        // and the card row are all removed.
        click(*shop.window, "SpeedButton5");
        QCOMPARE(test::rowsOf(env, "CardSailer"), 0);
        QCOMPARE(test::rowsOf(env, "Member"), 0);
        QCOMPARE(test::rowsOf(env, "ICcard"), 0);
        // The log row carries the operator, the environment's fixed date and time, and the card
        // and sale numbers in the memo.
        QCOMPARE(row(env, "SELECT logtype, logoperator, logdate, logtime, logmemo FROM logrecord"),
                 QStringLiteral("删除售卡|小李|2026-12-12|10:00:00|卡号：100001售卡单据：SK00000001"));
        QCOMPARE(shop.window->salesGrid()->rowCountOfResult(), 0);
        // The card keeps what it was given.
        QVERIFY(shop.rig->contents("c1").issued);
        KIRN_VERIFY_BALANCES(env);
    }

    void deleteRefusedForAUsedCard_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("message");
        // A bill paid with the card and an open bill of the member give the same message. A top-up
        // gives its own message.
        QTest::newRow("bill paid with the card") << "bill" << "此卡已有消费记录，不能被删除";
        QTest::newRow("open bill of the member") << "openbill" << "此卡已有消费记录，不能被删除";
        QTest::newRow("top-up on the card") << "topup" << "此卡已有充值记录，不能被删除";
    }
    void deleteRefusedForAUsedCard()
    {
        QFETCH(QString, use);
        QFETCH(QString, message);
        Shop shop(false);
        TestEnvironment &env = shop.env;
        // The helper leaves one CardSailer row and one member, as the counts after the refusal
        // show.
        QVERIFY(test::addMemberWithCard(env, "100001", "王芳", 500));
        if (use == "bill")
            QVERIFY(test::addCardBill(env, "ZD00000077", "100001", 38));
        else if (use == "openbill")
            QVERIFY(test::addOpenMemberBill(env, "ZD00000078", "100001"));
        else
            QVERIFY(env.exec("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Card_AddReduceDate, Card_AddReduceMoney)"
                             " VALUES ('CZ00000001', '100001', '2026-02-01', 0)"));
        // No sale was made in this window, so the grid is loaded with the helper's sale and that
        // row is selected before the delete button is clicked.
        shop.window->salesGrid()->showQuery(env.db(), "SELECT * FROM CardSailer");
        shop.window->salesGrid()->setCurrentRow(0);
        click(*shop.window, "SpeedButton5");
        QCOMPARE(env.prompter.texts(), QStringList{message});
        QCOMPARE(test::rowsOf(env, "CardSailer"), 1);
        QCOMPARE(test::rowsOf(env, "Member"), 1);
        // A refused deletion writes no log row.
        QCOMPARE(test::rowsOf(env, "logrecord"), 0);
    }

    // The correction stores the card's prices and type and the sale's payment type; the member
    // takes the type's name and service discount, and his balance follows the usable amount.
    void correctionStoresCardAndMember()
    {
        Shop shop(false);
        TestEnvironment &env = shop.env;
        env.prompter.queue(PromptAnswer::Cancel);
        QVERIFY(shop.sell());
        env.prompter.clear();

        // driveModal clicks the correction button, runs the handler on the dialog that opens, and
        // returns whether the dialog was shown at all.
        const bool shown = test::driveModal<Tfm_modifysk>([&] { click(*shop.window, "SpeedButton3"); },
                                                          [&](Tfm_modifysk &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("售卡单据修改"));
            QCOMPARE(box(d, "edtcardid")->text(), QStringLiteral("100001"));
            QCOMPARE(box(d, "edtconsumeid")->text(), QStringLiteral("ZD00000001"));
            QCOMPARE(box(d, "edtsaleid")->text(), QStringLiteral("SK00000001"));
            // The sale price is shown with two decimals, 800.00, not as it was typed.
            QCOMPARE(box(d, "edtsaleprice")->text(), QStringLiteral("800.00"));
            QCOMPARE(combo(d, "cmbtype")->currentText(), QStringLiteral("银卡"));
            QCOMPARE(combo(d, "cmbpaytype")->currentText(), QStringLiteral("现金"));
            box(d, "edtprice")->setText(QStringLiteral("1200"));
            box(d, "edtsaleprice")->setText(QStringLiteral("900.5"));
            box(d, "edtusable")->setText(QStringLiteral("1100"));
            box(d, "edtowe")->setText(QStringLiteral("99.5"));
            combo(d, "cmbtype")->setCurrentIndex(combo(d, "cmbtype")->findText(QStringLiteral("金卡")));
            combo(d, "cmbpaytype")->setCurrentIndex(combo(d, "cmbpaytype")->findText(QStringLiteral("银联")));
            click(d, "bntsave");
            // A save that is accepted closes the dialog.
            QVERIFY(!d.isVisible());
        });
        QVERIFY(shown);
        QCOMPARE(env.prompter.texts(), QStringList());
        // 金卡 is stored as type 02. The list price, sale price, usable amount and amount owed take
        // the corrected values exactly, including the .5 fractions.
        QCOMPARE(row(env, "SELECT ICcardPrice, ICcardSailPrice, ICUseMoney, icown, ICcardTypeID FROM ICcard"),
                 QStringLiteral("1200.0|900.5|1100.0|99.5|02"));
        QCOMPARE(row(env, "SELECT paytype FROM CardSailer"), QStringLiteral("银联"));
        // The member's balance becomes the corrected usable amount, 1100, and the discount becomes
        // 80.0 from the new type.
        QCOMPARE(row(env, "SELECT MemberCardType, MemberDiscount, MemberconGoodsdis, MemberRemainSuM FROM Member"),
                 QStringLiteral("金卡|80.0|95.0|1100.0"));
        QCOMPARE(row(env, "SELECT logtype, logmemo FROM logrecord"),
                 QStringLiteral("修改售卡单|卡号：100001售卡单据：SK00000001"));
        KIRN_VERIFY_BALANCES(env);
    }

    void correctionRefusedOrCancelledChangesNothing()
    {
        Shop shop(false);
        TestEnvironment &env = shop.env;
        env.prompter.queue(PromptAnswer::Cancel);
        QVERIFY(shop.sell());
        env.prompter.clear();
        // A snapshot of the card row before the attempt, for comparison after the cancel.
        const QString card = row(env, "SELECT ICcardPrice, ICcardSailPrice, ICcardTypeID FROM ICcard");

        QVERIFY(test::driveModal<Tfm_modifysk>([&] { click(*shop.window, "SpeedButton3"); }, [&](Tfm_modifysk &d) {
            // A price in Chinese numerals is not a valid amount. The type change to index 1 made
            // in the same attempt must not be saved either.
            box(d, "edtsaleprice")->setText(QStringLiteral("九百"));
            combo(d, "cmbtype")->setCurrentIndex(1);
            click(d, "bntsave");
            // The refused save leaves the dialog open, and cancel then closes it without writing
            // anything.
            QVERIFY(d.isVisible());
            click(d, "bntcancel");
        }));
        QCOMPARE(env.prompter.texts(), QStringList{"售价“九百”不是有效的金额，请重新输入"});
        QCOMPARE(row(env, "SELECT ICcardPrice, ICcardSailPrice, ICcardTypeID FROM ICcard"), card);
        QCOMPARE(row(env, "SELECT MemberCardType FROM Member"), QStringLiteral("银卡"));
        QCOMPARE(test::rowsOf(env, "logrecord"), 0);
    }

    // The receipt of the new sale after OK, again with "重打票", and "打印出错!" when the printer fails.
    void receiptOfTheSale()
    {
        Shop shop(false);
        TestEnvironment &env = shop.env;
        // Nothing is queued, so the receipt question is not cancelled and exactly one page is
        // printed.
        QVERIFY(shop.sell());
        QCOMPARE(env.pageOutput.pages.size(), 1);
        const QStringList texts = test::textsOf(env.pageOutput.lastPage());
        // The first five lines are compared exactly, spacing included. The customer name is the
        // card number, as the member row stores it.
        QCOMPARE(texts.mid(0, 5), (QStringList{"美发沙龙", "日  期:2026-12-12", "消费号:ZD00000001顾客姓名:100001",
                                               "消费类型 卡号   金额 ", "  购卡   100001  ￥800.00"}));
        QVERIFY(texts.contains(" 卡内可用金额：￥1,000.00"));
        QVERIFY(texts.contains("操作员：小李"));
        // The first text of the page starts at x = 140.
        QCOMPARE(env.pageOutput.lastPage().texts.first().x, 140);

        // The reprint button produces a second page whose texts are identical to the first.
        click(*shop.window, "SpeedButton4");
        QCOMPARE(env.pageOutput.pages.size(), 2);
        QCOMPARE(env.pageOutput.pages.at(1).texts, env.pageOutput.pages.at(0).texts);

        env.prompter.clear();
        env.pageOutput.failNext();
        click(*shop.window, "SpeedButton4");
        // The reprint asks the receipt question again before printing, and only then reports the
        // failed print.
        QCOMPARE(env.prompter.texts(), (QStringList{"打印收款单据吗？", "打印出错!"}));
        // A failed print leaves the sale in place.
        QCOMPARE(test::rowsOf(env, "CardSailer"), 1);
    }
};

QTEST_MAIN(TestCardSale)
#include "tst_cardsale.moc"
