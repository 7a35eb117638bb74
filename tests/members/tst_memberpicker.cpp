/*
 * Tests the member picker dialog Tfmbinfo_mb and the containsPattern helper. The data is five
 * seeded members whose cards and names contain LIKE wildcards, a quote and a backslash. Some tests
 * drive a shown picker directly and read its DataGrid DBGridEh1. Others go through the modal
 * Tfmbinfo_mb::pick, where pickDriven queues a zero-delay timer that finds the active modal widget
 * and drives it before pick returns. The checks cover listing and footer count, literal filtering
 * by card, name or phone, how levels are shown, the confirm, close and double-click paths, the
 * PickedMember handed back, and lazy loading of a large register.
 */
#include "ExactMoney.h"
#include "TestEnvironment.h"

#include "MemberSearch.h"
#include "Tfmbinfo_mb.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace kirn;
using namespace kirn::members;
using kirn::test::TestEnvironment;

namespace {

// Five members; card numbers and names hold the characters a LIKE pattern treats specially.
void addMembers(TestEnvironment &env)
{
    // Values follow the INSERT column list: id, card, name, sex, remaining sum, cent, the four
    // discount columns, then total consumption. Every row also gets level 01 and card type 金卡. M3
    // has a negative balance and M2 a zero one.
    const QList<QVariantList> rows = {
        {"M1", "0012", "张三", "男", 120.5, 30, 85, 90, 95, 80, 1000},
        {"M2", "3120", "李%四", "女", 0, 0, 100, 100, 100, 100, 0},
        {"M3", "4567", "王_五", "男", -20, 5, 90, 95, 90, 90, 50},
        {"M4", "9%01", "赵'六", "女", 8, 1, 100, 100, 100, 100, 8},
        {"M5", "777", "钱\\七", "男", 1, 2, 70, 70, 70, 70, 2},
    };
    // Each row is bound to the ? placeholders in order, so the %, _, quote and backslash
    // characters go in as values and not as SQL text.
    for (const QVariantList &r : rows)
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberCardID, MemberName, MemberSex, MemberRemainSuM,"
                         " MemberCent, MemberDiscount, MemberconGoodsdis, MemberconNursedis, MemberconTreatdis,"
                         " MemberConsumeAllMoney, MemberGardenID, MemberCardType) VALUES (?,?,?,?,?,?,?,?,?,?,?,'01','金卡')",
                         r));
}

DataGrid *grid(Tfmbinfo_mb &picker) { return picker.findChild<DataGrid *>("DBGridEh1"); }

// Card numbers are sorted as strings, so 777 comes before 9%01 and comparisons do not depend on
// the grid's row order.
QStringList listedCards(Tfmbinfo_mb &picker)
{
    QStringList cards;
    DataGrid *g = grid(picker);
    for (int row = 0; row < g->rowCountOfResult(); ++row)
        cards << g->value(row, "MemberCardID").toString();
    cards.sort();
    return cards;
}

void click(Tfmbinfo_mb &picker, const char *name)
{
    QTest::mouseClick(picker.findChild<QPushButton *>(name), Qt::LeftButton);
}

// Runs `drive` on the picker once it is shown modally by `pick`.
std::optional<PickedMember> pickDriven(TestEnvironment &env, std::function<void(Tfmbinfo_mb &)> drive)
{
    // driven records whether the timer found a picker, so a picker that was never shown modally
    // can be reported after pick returns.
    bool driven = false;
    // A zero-delay single shot fires only once an event loop runs, which is the loop the modal
    // picker runs inside pick; the lambda then finds the dialog as QApplication's active modal
    // widget.
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<Tfmbinfo_mb *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        driven = true;
        drive(*picker);
        // If drive left the dialog open, without confirming or closing it, reject ends the modal
        // run so pick can return.
        if (picker->isVisible())
            picker->reject();
    });
    const std::optional<PickedMember> picked = Tfmbinfo_mb::pick(env.context());
    // When no picker was found at the timer's shot, the helper only warns and still returns
    // whatever pick gave.
    if (!driven)
        qWarning("the picker was not shown modally");
    return picked;
}

} // namespace

class TestMemberPicker : public QObject
{
    Q_OBJECT

private slots:
    void containsPatternEscapesWildcards_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pattern");
        // containsPattern wraps the text in % for a contains match and puts a backslash before %,
        // _ and the backslash itself, so 5% becomes %5\%% and a\b becomes %a\\b%. A quote is left
        // unchanged.
        QTest::newRow("plain") << "12" << "%12%";
        QTest::newRow("percent") << "5%" << "%5\\%%";
        QTest::newRow("underscore") << "a_b" << "%a\\_b%";
        QTest::newRow("escape character") << "a\\b" << "%a\\\\b%";
        QTest::newRow("quote stays a value") << "O'" << "%O'%";
        QTest::newRow("chinese") << "张" << "%张%";
    }
    void containsPatternEscapesWildcards()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pattern);
        QCOMPARE(containsPattern(typed), pattern);
    }

    void opensWithEveryMember()
    {
        TestEnvironment env;
        addMembers(env);
        Tfmbinfo_mb picker(env.context());
        // Right after construction, without any filter, the picker lists all five members. The
        // footer shows the label in cell 0 and the row count in cell 1.
        QCOMPARE(picker.windowTitle(), QStringLiteral("会员信息"));
        QVERIFY(picker.findChild<QRadioButton *>("RadioButton1")->isChecked());
        QCOMPARE(picker.findChild<QRadioButton *>("RadioButton1")->text(), QStringLiteral("卡号："));
        QCOMPARE(picker.findChild<QRadioButton *>("RadioButton2")->text(), QStringLiteral("姓名："));
        QCOMPARE(picker.findChild<QPushButton *>("bntfilter")->text(), QStringLiteral("过滤查询"));
        QCOMPARE(picker.findChild<QPushButton *>("BitBtn1")->text(), QStringLiteral("确定"));
        QCOMPARE(picker.findChild<QPushButton *>("BitBtn2")->text(), QStringLiteral("关闭"));
        DataGrid *g = grid(picker);
        QStringList titles;
        for (const GridColumn &c : g->columns())
            titles << c.title;
        // Every title has a group|title form, and all eight share the same group before the bar.
        QCOMPARE(titles, (QStringList{"会员|卡号", "会员|姓名", "会员|性别", "会员|等级", "会员|卡类型", "会员|积分",
                                      "会员|手机", "会员|电话"}));
        QCOMPARE(picker.findChild<QRadioButton *>("RadioButton3")->text(), QStringLiteral("电话："));
        QCOMPARE(listedCards(picker), (QStringList{"0012", "3120", "4567", "777", "9%01"}));
        QCOMPARE(g->footerText(0), QStringLiteral("记录数"));
        QCOMPARE(g->footerText(1), QStringLiteral("5"));
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void filterMatchesAnyPartLiterally_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("cards");
        // 12 matches anywhere in the card, so both 0012 and 3120 match; the next row shows that
        // surrounding blanks are trimmed before matching.
        QTest::newRow("card part: 12 finds 0012 and 3120") << false << "12" << QStringList{"0012", "3120"};
        QTest::newRow("card text is trimmed") << false << "  12 " << QStringList{"0012", "3120"};
        QTest::newRow("card percent is literal") << false << "%" << QStringList{"9%01"};
        // No card contains an underscore, so nothing matches; as an unescaped LIKE wildcard, _
        // would match every card.
        QTest::newRow("card underscore is literal") << false << "_" << QStringList{};
        QTest::newRow("card quote is a value") << false << "'" << QStringList{};
        // An empty box is no filter: all five come back and, because the result is not empty, no
        // message is raised.
        QTest::newRow("empty card box lists everyone") << false << "" << QStringList{"0012", "3120", "4567", "777", "9%01"};
        QTest::newRow("name part") << true << "三" << QStringList{"0012"};
        QTest::newRow("name percent is literal") << true << "%" << QStringList{"3120"};
        QTest::newRow("name underscore is literal") << true << "_" << QStringList{"4567"};
        // The quote finds 赵'六 on card 9%01, and the backslash finds 钱\七 on card 777, each as a
        // plain character.
        QTest::newRow("name quote is a value") << true << "'" << QStringList{"9%01"};
        QTest::newRow("name backslash is literal") << true << "\\" << QStringList{"777"};
        // The injection-shaped text is searched as part of a name and finds nobody, which also
        // raises the not-found message.
        QTest::newRow("name injection stays text") << true << "' OR '1'='1" << QStringList{};
    }
    void filterMatchesAnyPartLiterally()
    {
        QFETCH(bool, byName);
        QFETCH(QString, typed);
        QFETCH(QStringList, cards);
        TestEnvironment env;
        addMembers(env);
        Tfmbinfo_mb picker(env.context());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        auto *box = picker.findChild<QLineEdit *>(byName ? "edtname" : "edtcardid");
        // Clicking into a box checks its radio button, which selects the field the filter uses;
        // the click comes before setText because clicking also empties the box.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(picker.findChild<QRadioButton *>(byName ? "RadioButton2" : "RadioButton1")->isChecked());
        box->setText(typed);
        click(picker, "bntfilter");
        QCOMPARE(listedCards(picker), cards);
        QStringList expectedMessages;
        // An empty result must raise exactly one message, worded for card or name; a non-empty
        // result must raise none.
        if (cards.isEmpty())
            expectedMessages << (byName ? "没有发现该姓名的会员" : "没有发现该卡号的会员");
        QCOMPARE(env.prompter.texts(), expectedMessages);
        QCOMPARE(grid(picker)->footerText(1), QString::number(cards.size()));
        // The table still holds five rows, so filtering only narrows the view and never changes
        // stored data.
        QCOMPARE(env.scalar("SELECT count(*) FROM Member").toInt(), 5);
    }

    // The phone box finds members by any part of the mobile or the telephone number, blanks and
    // hyphens typed or stored ignored.
    void filterByPhoneNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("whole mobile") << "13800138001" << QStringList{"0012"};
        QTest::newRow("end of a mobile") << "8002" << QStringList{"3120"};
        QTest::newRow("telephone stored with a hyphen") << "88886666" << QStringList{"4567"};
        QTest::newRow("typed with a hyphen") << "0571-8888" << QStringList{"4567"};
        QTest::newRow("typed with blanks") << "138 0013 8001" << QStringList{"0012"};
        QTest::newRow("shared part") << "138001" << QStringList{"0012", "3120"};
        QTest::newRow("percent is literal") << "%" << QStringList{};
        QTest::newRow("nobody") << "999999" << QStringList{};
    }
    void filterByPhoneNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, cards);
        TestEnvironment env;
        addMembers(env);
        // 0012 and 3120 get mobiles in MemberMemo1 that differ only in the last digit, so 138001
        // matches both, while 8002 matches only 3120.
        QVERIFY(env.exec("UPDATE Member SET MemberMemo1 = '13800138001' WHERE MemberCardID = '0012'"));
        QVERIFY(env.exec("UPDATE Member SET MemberMemo1 = '13800138002', MemberPhono = '8801' WHERE MemberCardID = '3120'"));
        // The telephone is stored with a hyphen: typed 88886666 is found inside 057188886666 once
        // the hyphen is ignored, and so is typed 0571-8888 as 05718888.
        QVERIFY(env.exec("UPDATE Member SET MemberPhono = '0571-88886666' WHERE MemberCardID = '4567'"));
        Tfmbinfo_mb picker(env.context());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        auto *box = picker.findChild<QLineEdit *>("edtphone");
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(picker.findChild<QRadioButton *>("RadioButton3")->isChecked());
        // keyClicks types the text character by character, blanks included, so 138 0013 8001 must
        // first be reduced to 13800138001 to match 0012's mobile; Return then runs the filter.
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(listedCards(picker), cards);
        QCOMPARE(env.prompter.texts(), cards.isEmpty() ? QStringList{"没有发现该电话号码的会员"} : QStringList());
    }

    // The level shows by its name where the level exists, else by its number.
    void levelsShowByName()
    {
        TestEnvironment env;
        addMembers(env);
        // Level 01 exists with a name, so four members show that name. Card 777 is moved to level
        // 07, which has no MemberGarden row, so its cell shows the raw 07.
        QVERIFY(env.exec("INSERT INTO MemberGarden (MemberGardenID, MemberGardenName) VALUES ('01', 'VIP会员')"));
        QVERIFY(env.exec("UPDATE Member SET MemberGardenID = '07' WHERE MemberCardID = '777'"));
        Tfmbinfo_mb picker(env.context());
        DataGrid *g = grid(picker);
        const int level = g->columnOf("MemberGardenID");
        for (int row = 0; row < g->rowCountOfResult(); ++row) {
            const bool unknown = g->value(row, "MemberCardID").toString() == QLatin1String("777");
            QCOMPARE(g->displayText(row, level), unknown ? QStringLiteral("07") : QStringLiteral("VIP会员"));
            // Only the display text changes: the cell value stays the level ID, 01 or 07.
            QCOMPARE(g->value(row, level).toString(), unknown ? QStringLiteral("07") : QStringLiteral("01"));
        }
    }

    void enterInABoxFilters()
    {
        TestEnvironment env;
        addMembers(env);
        Tfmbinfo_mb picker(env.context());
        picker.show();
        auto *box = picker.findChild<QLineEdit *>("edtcardid");
        // 456 is part only of card 4567, so Return leaves a single row.
        box->setText("456");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(listedCards(picker), QStringList{"4567"});
        QVERIFY(picker.isVisible()); // Enter filters; it does not confirm
    }

    void clickingIntoABoxEmptiesIt()
    {
        TestEnvironment env;
        Tfmbinfo_mb picker(env.context());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        auto *card = picker.findChild<QLineEdit *>("edtcardid");
        auto *name = picker.findChild<QLineEdit *>("edtname");
        card->setText("0012");
        name->setText("张");
        // Clicking into a box empties that box only and checks its radio button, while the other
        // box keeps its text.
        QTest::mouseClick(name, Qt::LeftButton);
        QCOMPARE(name->text(), QString());
        QCOMPARE(card->text(), QStringLiteral("0012"));
        QVERIFY(picker.findChild<QRadioButton *>("RadioButton2")->isChecked());
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(card->text(), QString());
        QVERIFY(picker.findChild<QRadioButton *>("RadioButton1")->isChecked());
    }

    void confirmHandsBackTheCurrentMember()
    {
        TestEnvironment env;
        addMembers(env);
        Tfmbinfo_mb picker(env.context());
        picker.show();
        picker.findChild<QLineEdit *>("edtcardid")->setText("0012");
        click(picker, "bntfilter");
        click(picker, "BitBtn1");
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        // Confirming after the filter to 0012 hands back M1's seeded values without the sex,
        // compared as one whole optional.
        const PickedMember expected{"M1", "0012", "张三", 120.5, 30, 85, 90, 95, 80, 1000};
        QCOMPARE(picker.pickedMember(), std::optional<PickedMember>(expected));
        QCOMPARE(picker.pickedMember()->balanceText(), QStringLiteral("120.5"));
        // discountText renders the service discount of 85 as 85%, and balanceText shows the
        // balance 120.5 as 120.5.
        QCOMPARE(PickedMember::discountText(picker.pickedMember()->serviceDiscount), QStringLiteral("85%"));
    }

    void emptyDiscountsCountAsFullPrice()
    {
        TestEnvironment env;
        // All four discounts and the balance are NULL; with no filter applied, confirming takes
        // this only member.
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberCardID, MemberName, MemberDiscount, MemberconGoodsdis,"
                         " MemberconNursedis, MemberconTreatdis, MemberRemainSuM) VALUES ('9', '9', '孙九', NULL, NULL, NULL, NULL, NULL)"));
        Tfmbinfo_mb picker(env.context());
        picker.show();
        click(picker, "BitBtn1");
        QVERIFY(picker.pickedMember());
        // NULL discounts are read as 100, which is full price, and a NULL balance is read as 0.
        KIRN_COMPARE_EXACT(picker.pickedMember()->serviceDiscount, 100.0);
        KIRN_COMPARE_EXACT(picker.pickedMember()->treatmentDiscount, 100.0);
        KIRN_COMPARE_EXACT(picker.pickedMember()->balance, 0.0);
    }

    void emptyResultOrCloseGivesNoPick_data()
    {
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<QByteArray>("button");
        // The text no such card finds nothing, so confirming has no current member and ends
        // Rejected, just as closing does.
        QTest::newRow("confirm over an empty result") << "no such card" << QByteArray("BitBtn1");
        QTest::newRow("close") << "" << QByteArray("BitBtn2");
    }
    void emptyResultOrCloseGivesNoPick()
    {
        QFETCH(QString, filterText);
        QFETCH(QByteArray, button);
        TestEnvironment env;
        addMembers(env);
        Tfmbinfo_mb picker(env.context());
        picker.show();
        // The close row has an empty filterText, so it skips filtering and closes over the full
        // list.
        if (!filterText.isEmpty()) {
            picker.findChild<QLineEdit *>("edtcardid")->setText(filterText);
            click(picker, "bntfilter");
        }
        click(picker, button.constData());
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        QVERIFY(!picker.pickedMember());
    }

    // A caller picks three times: a member, then nothing (empty result), then nothing (closed).
    // The later picks never hand back the earlier member.
    void callerNeverReusesAnEarlierPick()
    {
        TestEnvironment env;
        addMembers(env);
        // RadioButton2 is checked directly instead of clicking the box, so the name box is never
        // emptied; 王 finds only 王_五, on card 4567 with balance -20.
        const std::optional<PickedMember> first = pickDriven(env, [](Tfmbinfo_mb &picker) {
            picker.findChild<QRadioButton *>("RadioButton2")->setChecked(true);
            picker.findChild<QLineEdit *>("edtname")->setText("王");
            click(picker, "bntfilter");
            click(picker, "BitBtn1");
        });
        QVERIFY(first);
        QCOMPARE(first->cardNumber, QStringLiteral("4567"));
        KIRN_COMPARE_EXACT(first->balance, -20.0);

        const std::optional<PickedMember> second = pickDriven(env, [](Tfmbinfo_mb &picker) {
            picker.findChild<QLineEdit *>("edtcardid")->setText("8888");
            click(picker, "bntfilter");
            click(picker, "BitBtn1");
        });
        QVERIFY(!second);
        // The prompter keeps its messages across the picks, so this single message also shows that
        // the first pick raised none.
        QCOMPARE(env.prompter.texts(), QStringList{"没有发现该卡号的会员"});

        // Closing without confirming must also give no member, even though an earlier pick in the
        // same test returned one.
        const std::optional<PickedMember> third = pickDriven(env, [](Tfmbinfo_mb &picker) { click(picker, "BitBtn2"); });
        QVERIFY(!third);
    }

    void doubleClickConfirms()
    {
        TestEnvironment env;
        addMembers(env);
        const std::optional<PickedMember> picked = pickDriven(env, [](Tfmbinfo_mb &picker) {
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            picker.findChild<QLineEdit *>("edtcardid")->setText("3120");
            click(picker, "bntfilter");
            DataGrid *g = grid(picker);
            // Filtering on 3120 leaves a single row, and column 1 of row 0 is clicked; a press and
            // release come before the double click, as in a real click sequence.
            const QPoint cell = g->visualRect(g->model()->index(0, 1)).center();
            QTest::mousePress(g->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell);
        });
        QVERIFY(picked);
        QCOMPARE(picked->name, QStringLiteral("李%四"));
    }

    // A shop with 60,000 members: the picker loads the first rows only, while the footer counts
    // every member and a filter still reaches members far down the register.
    void largeRegisterLoadsLazily()
    {
        TestEnvironment env;
        // A recursive CTE inserts 60000 members, each with a six-digit zero-padded id and card, so
        // card 059999 belongs to the member named 会员59999.
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberCardID, MemberName)"
                         " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)"
                         " SELECT printf('%06d', i), printf('%06d', i), '会员' || i FROM n"));
        Tfmbinfo_mb picker(env.context());
        picker.show();
        DataGrid *g = grid(picker);
        // The check repeats after the footer has been read, so computing the total of 60000 must
        // not pull every row into the grid.
        QVERIFY(g->rowCountOfResult(false) < 60000);
        QCOMPARE(g->footerText(1), QStringLiteral("60000"));
        QVERIFY(g->rowCountOfResult(false) < 60000);
        // 059999 lies far past the loaded rows, and no other six-digit card contains it, so the
        // filter leaves exactly the one member to confirm.
        picker.findChild<QLineEdit *>("edtcardid")->setText("059999");
        click(picker, "bntfilter");
        click(picker, "BitBtn1");
        QVERIFY(picker.pickedMember());
        QCOMPARE(picker.pickedMember()->name, QStringLiteral("会员59999"));
    }
};

QTEST_MAIN(TestMemberPicker)
#include "tst_memberpicker.moc"
