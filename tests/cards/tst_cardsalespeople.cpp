/*
 * Checks how salespeople are handled on card sales (Tfmsellcard) and top-ups (Tfmadd_money1). Each
 * one is stored with a commission computed from the CommissionRule rows that addStaff loads. A
 * correction through Tfm_modifysk or Tfm_modifycz recomputes the commission, and a deletion
 * removes it together with the record. SaleDesk and TopUpDesk each build a fresh environment with
 * card types and staff and show their window. Each offers one call that fills the form, cancels
 * the receipt question and reports success by exactly one new row in CardSailer or Card_AddReduce.
 * salesCommission and storedTopUpCommission turn the stored amounts into whole cents, so that
 * expected values compare exactly.
 */
#include "CardWindowFixture.h"
#include "TestEnvironment.h"
#include "WidgetLookup.h"

#include "picker/Tfmbf_employee.h"
#include "ui/DataGrid.h"
#include "windows/Tfm_modifycz.h"
#include "windows/Tfm_modifysk.h"
#include "windows/Tfmadd_money1.h"
#include "windows/Tfmsellcard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::TestEnvironment;
using namespace kirn::test::widgets;

namespace {

// The one message expected both for a 工号 nobody has and for an employee out of service.
const QString Unknown = QStringLiteral("没有这个工号的在职员工");

// Stylists A01 and B02 (level 01), assistant Z01 (level 02), E03 of a level without rules, X01
// out of service. 售卡: level 01 as first salesperson 5 %, as second or third 2 %; level 02
// ￥10.00 a sale. 充值: every level 3 %, level 02 1.5 %.
void addStaff(TestEnvironment &env)
{
    QVERIFY(env.exec("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES ('01', '发型师'),"
                     " ('02', '助理'), ('03', '学徒')"));
    QVERIFY(env.exec("INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID, EmployeeActive) VALUES"
                     " ('A01', '阿杰', '01', 1), ('B02', '小美', '01', 1), ('Z01', '小周', '02', 1),"
                     " ('E03', '小新', '03', 1), ('X01', '老王', '01', 0)"));
    // A NULL level or role matches any level or role, and a level-specific row applies over the
    // general one. So Z01 gets ￥10.00 even in third place, and a top-up gives A01 3 % but Z01 1.5
    // %.
    QVERIFY(env.exec("INSERT INTO CommissionRule (RuleTarget, EmployeeLevelID, RuleRole, RuleMode, RuleValue) VALUES"
                     " ('cardsale', '01', '主', 'percent', 5), ('cardsale', '01', '助', 'percent', 2),"
                     " ('cardsale', '02', NULL, 'unit', 10), ('topup', NULL, NULL, 'percent', 3),"
                     " ('topup', '02', NULL, 'percent', 1.5)"));
}

// The salespeople of the sales and their commission in cents: "A01:4000 B02:1600 -:0".
QString salesCommission(TestEnvironment &env)
{
    // Column 2*i holds the i-th salesperson and column 2*i+1 that person's commission. A missing
    // salesperson prints as "-".
    QSqlQuery q(env.db());
    QStringList rows;
    // On a query error the error text is returned, so the comparison fails and shows the error.
    if (!q.exec("SELECT Sailer1, Expound1, Sailer2, Expound2, Sailer3, Expound3 FROM CardSailer ORDER BY SailCardID"))
        return q.lastError().text();
    while (q.next()) {
        QStringList people;
        for (int i = 0; i < 3; ++i)
            people << (q.value(2 * i).isNull() ? QStringLiteral("-") : q.value(2 * i).toString()) + QLatin1Char(':')
                          + QString::number(qRound64(q.value(2 * i + 1).toDouble() * 100));
        rows << people.join(QLatin1Char(' '));
    }
    // Sales are ordered by SailCardID and joined with " | ". With no sale rows the result is
    // empty, which the deletion check expects.
    return rows.join(QStringLiteral(" | "));
}

QString storedTopUpCommission(TestEnvironment &env)
{
    QSqlQuery q(env.db());
    QStringList rows;
    if (!q.exec("SELECT sailer1, expound1 FROM Card_AddReduce ORDER BY Card_AddReduceID"))
        return q.lastError().text();
    while (q.next())
        rows << (q.value(0).isNull() ? QStringLiteral("-") : q.value(0).toString()) + QLatin1Char(':')
                    + QString::number(qRound64(q.value(1).toDouble() * 100));
    return rows.join(QStringLiteral(" | "));
}

struct SaleDesk
{
    SaleDesk()
    {
        QVERIFY(test::addCardTypes(env));
        addStaff(env);
        window = std::make_unique<Tfmsellcard>(env.context());
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The list, sale and usable boxes all receive the same price.
    bool sell(const QString &number, const QString &salePrice, const QStringList &salespeople)
    {
        box(*window, "edticid")->setText(number);
        combo(*window, "cmbctype")->setEditText(QStringLiteral("银卡"));
        box(*window, "kbj")->setText(salePrice);
        box(*window, "ksj")->setText(salePrice);
        box(*window, "kye")->setText(salePrice);
        combo(*window, "cmbpaytype")->setCurrentIndex(0);
        // value(i) gives an empty string past the end of the list, so a shorter list leaves the
        // remaining salesperson boxes empty.
        for (int i = 0; i < 3; ++i)
            box(*window, QStringLiteral("edtsailer%1").arg(i + 1).toLatin1().constData())->setText(salespeople.value(i));
        const int before = test::rowsOf(env, QStringLiteral("CardSailer"));
        env.prompter.queue(PromptAnswer::Cancel); // no receipt
        click(*window, "SpeedButton1");
        // Success means exactly one new sale row, so a refused sale returns false.
        return test::rowsOf(env, QStringLiteral("CardSailer")) == before + 1;
    }

    TestEnvironment env;
    std::unique_ptr<Tfmsellcard> window;
};

struct TopUpDesk
{
    TopUpDesk()
    {
        QVERIFY(test::addCardTypes(env));
        QVERIFY(test::addMemberWithCard(env, "100001", "王芳", 500));
        addStaff(env);
        env.context().loggedInOperator().loginName = QStringLiteral("小李");
        window = std::make_unique<Tfmadd_money1>(env.context());
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    bool topUp(const QString &amount, const QString &salesperson)
    {
        // BitBtn1 looks up the member typed in Edit1. The prompter is cleared afterwards so that
        // messages from the lookup do not count against the top-up.
        box(*window, "Edit1")->setText(QStringLiteral("100001"));
        click(*window, "BitBtn1");
        env.prompter.clear();
        box(*window, "sncmoney")->setText(amount);
        // The same amount goes into sncmoney and czjeyz.
        box(*window, "czjeyz")->setText(amount);
        combo(*window, "cmbpaytype")->setCurrentIndex(0);
        box(*window, "edtsailer")->setText(salesperson);
        const int before = test::rowsOf(env, QStringLiteral("Card_AddReduce"));
        env.prompter.queue(PromptAnswer::Cancel); // no receipt
        click(*window, "sptadd");
        return test::rowsOf(env, QStringLiteral("Card_AddReduce")) == before + 1;
    }

    TestEnvironment env;
    std::unique_ptr<Tfmadd_money1> window;
};

} // namespace

// The salespeople of card sales and top-ups and their commission by the 售卡 and 充值 rules,
// written with the sale or top-up, corrected with it and gone with it.
class TestCardSalespeople : public QObject
{
    Q_OBJECT

private slots:
    void saleCommission_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("salespeople");
        QTest::addColumn<QString>("stored");
        // 5 % of 800 is 40.00, which is 4000 cents. The two empty places print as "-:0".
        QTest::newRow("one stylist: 5 % of 800") << "800" << QStringList{"A01"} << "A01:4000 -:0 -:0";
        // B02 in second place gets 2 % of 800, 1600 cents. Z01 is paid per sale at ￥10.00, 1000
        // cents.
        QTest::newRow("three: 5 %, 2 %, ￥10.00") << "800" << QStringList{"A01", "B02", "Z01"}
                                                 << "A01:4000 B02:1600 Z01:1000";
        // Only the second box is filled, so B02 gets the second-place rate and the first place
        // stays empty.
        QTest::newRow("second only counts as second") << "800" << QStringList{"", "B02", ""} << "-:0 B02:1600 -:0";
        QTest::newRow("nobody") << "800" << QStringList{} << "-:0 -:0 -:0";
        QTest::newRow("to the cent: 5 % of 123.45") << "123.45" << QStringList{"A01"} << "A01:617 -:0 -:0";
        // E03's level has no 售卡 rule, so E03 is stored with 0 rather than refused.
        QTest::newRow("a level without rules gets 0") << "800" << QStringList{"E03"} << "E03:0 -:0 -:0";
    }
    void saleCommission()
    {
        QFETCH(QString, price);
        QFETCH(QStringList, salespeople);
        QFETCH(QString, stored);
        SaleDesk desk;
        QVERIFY(desk.sell(QStringLiteral("100001"), price, salespeople));
        QCOMPARE(desk.env.prompter.texts(), QStringList{"打印收款单据吗？"});
        QCOMPARE(salesCommission(desk.env), stored);
        // The boxes are empty for the next sale.
        QVERIFY(box(*desk.window, "edtsailer1")->text().isEmpty());
    }

    void topUpCommission_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("salesperson");
        QTest::addColumn<QString>("stored");
        // 3 % of 200 is 6.00, which is 600 cents. Z01's level-02 rule gives 1.5 %, which is 300
        // cents.
        QTest::newRow("3 % of 200") << "200" << "A01" << "A01:600";
        QTest::newRow("level 02: 1.5 % of 200") << "200" << "Z01" << "Z01:300";
        QTest::newRow("to the cent: 3 % of 123.45") << "123.45" << "B02" << "B02:370";
        QTest::newRow("nobody") << "200" << "" << "-:0";
    }
    void topUpCommission()
    {
        QFETCH(QString, amount);
        QFETCH(QString, salesperson);
        QFETCH(QString, stored);
        TopUpDesk desk;
        QVERIFY(desk.topUp(amount, salesperson));
        QCOMPARE(desk.env.prompter.texts(), QStringList{"打印收款单据吗？"});
        QCOMPARE(storedTopUpCommission(desk.env), stored);
    }

    // A salesperson nobody in service has is refused before anything is written.
    void unknownSalespersonIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nobody has it") << "Q99";
        QTest::newRow("out of service") << "X01";
    }
    void unknownSalespersonIsRefused()
    {
        // Each row runs both windows, in separate scopes, so each desk has its own environment.
        QFETCH(QString, typed);
        {
            SaleDesk desk;
            // The refusal must not touch the card and member tables or the two counters. The
            // CardSailer count is already checked by sell.
            const QString before = desk.env.rowText("SELECT (SELECT count(*) FROM ICcard) || '/' || (SELECT count(*) FROM Member)"
                                                    " || '/' || XFLSD || '/' || KXSDH FROM DJBH");
            QVERIFY(!desk.sell(QStringLiteral("100001"), QStringLiteral("800"), {QStringLiteral("A01"), typed}));
            QCOMPARE(desk.env.prompter.texts(), QStringList{Unknown});
            QCOMPARE(desk.env.rowText("SELECT (SELECT count(*) FROM ICcard) || '/' || (SELECT count(*) FROM Member)"
                                      " || '/' || XFLSD || '/' || KXSDH FROM DJBH"),
                     before);
        }
        {
            TopUpDesk desk;
            QVERIFY(!desk.topUp(QStringLiteral("200"), typed));
            QCOMPARE(desk.env.prompter.texts(), QStringList{Unknown});
            // The refused top-up leaves the member's balance at the 500 set up by TopUpDesk.
            QCOMPARE(desk.env.rowText("SELECT MemberRemainSuM FROM Member"), QStringLiteral("500.0"));
        }
    }

    // F4 in a salesperson box opens the staff picker; the name shows beside the 工号.
    void salespersonPicked()
    {
        SaleDesk desk;
        QLineEdit *second = box(*desk.window, "edtsailer2");
        second->setFocus();
        QVERIFY(test::driveModal<staff::Tfmbf_employee>([&] { QTest::keyClick(second, Qt::Key_F4); },
                                                        [](staff::Tfmbf_employee &picker) {
                                                            auto *grid = picker.findChild<DataGrid *>("DBGridEh1");
                                                            // The picker lists four employees, the ones in
                                                            // service, so X01 is absent. Row 1 holds B02.
                                                            QCOMPARE(grid->rowCountOfResult(), 4);
                                                            grid->setCurrentRow(1);
                                                            click(picker, "BitBtn1");
                                                        }));
        QCOMPARE(second->text(), QStringLiteral("B02"));
        // Picking B02 fills the 工号 box and puts the employee's name in the label next to it.
        QCOMPARE(desk.window->findChild<QLabel *>("edtsailer2name")->text(), QStringLiteral("小美"));
        QVERIFY(desk.env.prompter.messages.isEmpty());
    }

    // The correction recomputes the commission from the corrected price and salespeople; one who
    // has left since the sale stays. Deleting the sale takes its commission with it.
    void saleCorrectedAndDeleted()
    {
        SaleDesk desk;
        QVERIFY(desk.sell(QStringLiteral("100001"), QStringLiteral("800"), {QStringLiteral("A01")}));
        // A01 is taken out of service after the sale. The correction must still accept A01 because
        // A01 was already stored on the sale.
        QVERIFY(desk.env.exec("UPDATE Employee SET EmployeeActive = 0 WHERE EmployeeID = 'A01'"));
        desk.env.prompter.clear();
        QVERIFY(test::driveModal<Tfm_modifysk>([&] { click(*desk.window, "SpeedButton3"); }, [](Tfm_modifysk &d) {
            QCOMPARE(box(d, "edtsailer1")->text(), QStringLiteral("A01"));
            QCOMPARE(d.findChild<QLabel *>("edtsailer1name")->text(), QStringLiteral("阿杰"));
            box(d, "edtsaleprice")->setText(QStringLiteral("1000"));
            box(d, "edtsailer2")->setText(QStringLiteral("B02"));
            click(d, "bntsave");
            QVERIFY(!d.isVisible());
        }));
        QCOMPARE(desk.env.prompter.texts(), QStringList());
        // Recomputed on the corrected price of 1000: A01 in first place at 5 % gives 5000 cents,
        // and B02 added in second place at 2 % gives 2000.
        QCOMPARE(salesCommission(desk.env), QStringLiteral("A01:5000 B02:2000 -:0"));
        // A new name must be in service.
        QVERIFY(test::driveModal<Tfm_modifysk>([&] { click(*desk.window, "SpeedButton3"); }, [](Tfm_modifysk &d) {
            // X01 is new to this sale and out of service, so the save is refused and the dialog
            // stays open until it is cancelled.
            box(d, "edtsailer3")->setText(QStringLiteral("X01"));
            click(d, "bntsave");
            QVERIFY(d.isVisible());
            click(d, "bntcancel");
        }));
        QCOMPARE(desk.env.prompter.texts(), QStringList{Unknown});
        QCOMPARE(salesCommission(desk.env), QStringLiteral("A01:5000 B02:2000 -:0"));

        desk.env.prompter.clear();
        // Ok answers the delete confirmation. With the sale row gone, salesCommission returns an
        // empty string.
        desk.env.prompter.queue(PromptAnswer::Ok);
        click(*desk.window, "SpeedButton5");
        QCOMPARE(test::rowsOf(desk.env, QStringLiteral("CardSailer")), 0);
        QCOMPARE(salesCommission(desk.env), QString());
    }

    void topUpCorrectedAndDeleted()
    {
        TopUpDesk desk;
        QVERIFY(desk.topUp(QStringLiteral("200"), QStringLiteral("A01")));
        desk.env.prompter.clear();
        QVERIFY(test::driveModal<Tfm_modifycz>([&] { click(*desk.window, "SpeedButton1"); }, [](Tfm_modifycz &d) {
            QCOMPARE(box(d, "edtsailer")->text(), QStringLiteral("A01"));
            box(d, "edtmoney")->setText(QStringLiteral("300"));
            click(d, "bntsave");
            QVERIFY(!d.isVisible());
        }));
        // Corrected to 300, A01's 3 % gives 900 cents.
        QCOMPARE(storedTopUpCommission(desk.env), QStringLiteral("A01:900"));
        QVERIFY(test::driveModal<Tfm_modifycz>([&] { click(*desk.window, "SpeedButton1"); }, [](Tfm_modifycz &d) {
            box(d, "edtsailer")->setText(QStringLiteral("Z01"));
            click(d, "bntsave");
        }));
        // Z01's 1.5 % of 300 is 4.50, which is 450 cents.
        QCOMPARE(storedTopUpCommission(desk.env), QStringLiteral("Z01:450"));
        QVERIFY(test::driveModal<Tfm_modifycz>([&] { click(*desk.window, "SpeedButton1"); }, [](Tfm_modifycz &d) {
            box(d, "edtsailer")->clear();
            click(d, "bntsave");
        }));
        // Clearing the box stores no salesperson and a commission of 0.
        QCOMPARE(storedTopUpCommission(desk.env), QStringLiteral("-:0"));
        QCOMPARE(desk.env.prompter.texts(), QStringList());

        // Ok answers the delete confirmation, and the top-up row goes with its commission.
        desk.env.prompter.queue(PromptAnswer::Ok);
        click(*desk.window, "SpeedButton3");
        QCOMPARE(test::rowsOf(desk.env, QStringLiteral("Card_AddReduce")), 0);
        KIRN_VERIFY_BALANCES(desk.env);
    }
};

QTEST_MAIN(TestCardSalespeople)
#include "tst_cardsalespeople.moc"
