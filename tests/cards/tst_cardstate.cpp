/*
 * Drives the card loss-report window Tfmdis_ic and the unblock window Tfm_undisic through their
 * widgets against a test database. It checks window titles, whether a search offers or withholds
 * the change, the state stored in Member.MemberUseState, the logrecord entries and the grid row
 * colour. Each test builds a fresh TestEnvironment and seeds two members with addMembers, types
 * into a window with search, then reads back through useState and log. A search must come before
 * the change button is clicked, because only a search that finds a card not yet in the target
 * state enables that button. Stored state 1 is a card in use and 0 a lost card, as the loss and
 * unblock assertions show.
 */
#include "CardWindowFixture.h"
#include "TestEnvironment.h"
#include "WidgetLookup.h"

#include "ui/DataGrid.h"
#include "windows/CardUseStateWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::TestEnvironment;
using namespace kirn::test::widgets;

namespace {


// Types the card number into Edit1 and clicks bntfind, so the window runs its lookup as an
// operator would; callers then check prompts, button state and grid rows.
void search(QWidget &w, const QString &card)
{
    w.findChild<QLineEdit *>("Edit1")->setText(card);
    QTest::mouseClick(button(w, "bntfind"), Qt::LeftButton);
}

// 100001 in use, 100002 reported lost, both named 王芳.
void addMembers(TestEnvironment &env)
{
    // The trailing false in the second call seeds 100002 as already lost; the shared name is what
    // lets the by-name search in lossByName list two rows.
    QVERIFY(test::addMemberWithCard(env, "100001", "王芳", 300));
    QVERIFY(test::addMemberWithCard(env, "100002", "王芳", 80, 0, false));
    // The log helper's strings expect this login name in the logoperator column of every entry.
    env.context().loggedInOperator().loginName = QStringLiteral("小李");
}

// Reads the committed state straight from Member, so assertions see what was stored rather than
// what the grid displays.
int useState(TestEnvironment &env, const QString &card)
{
    return env.scalar("SELECT MemberUseState FROM Member WHERE MemberCardID = ?", {card}).toInt();
}

QString log(TestEnvironment &env)
{
    // Joins all logrecord rows into one string, fields split by '|' and rows by ';'. With no rows,
    // group_concat yields NULL, which converts to an empty string, as changeMadeMeanwhileRefused
    // compares.
    return env.scalar("SELECT group_concat(logtype || '|' || logoperator || '|' || logdate || '|' || logmemo, ';') FROM logrecord")
        .toString();
}

} // namespace

class TestCardState : public QObject
{
    Q_OBJECT

private slots:
    // Checks only the initial setup of both windows: titles, change buttons disabled until a
    // search, RadioButton1 preselected, a name box only on the loss window, and the grid's column
    // titles in order.
    void windows()
    {
        TestEnvironment env;
        Tfmdis_ic loss(env.context());
        QCOMPARE(loss.windowTitle(), QStringLiteral("会员卡挂失处理"));
        QCOMPARE(button(loss, "bntdis")->text(), QStringLiteral("挂失"));
        QVERIFY(!button(loss, "bntdis")->isEnabled());
        QVERIFY(loss.findChild<QRadioButton *>("RadioButton1")->isChecked());
        QVERIFY(loss.findChild<QLineEdit *>("edtname"));
        QStringList titles;
        for (const GridColumn &c : loss.grid()->columns())
            titles << c.title;
        QCOMPARE(titles, (QStringList{"会员|卡号", "会员|姓名", "会员|性别", "会员|申请日期", "会员|卡类型", "会员|卡状态"}));

        Tfm_undisic unblock(env.context());
        QCOMPARE(unblock.windowTitle(), QStringLiteral("会员解挂"));
        QCOMPARE(button(unblock, "bntundis")->text(), QStringLiteral("解失"));
        QVERIFY(!button(unblock, "bntundis")->isEnabled());
        QVERIFY(!unblock.findChild<QLineEdit *>("edtname"));
    }

    // Searching: the change is offered only for a card not yet in the state it makes.
    void searchMessages_data()
    {
        QTest::addColumn<bool>("lossWindow");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QStringList>("messages");
        // The padded number checks that the search trims spaces before matching the card.
        QTest::newRow("loss of a card in use") << true << " 100001 " << true << QStringList();
        QTest::newRow("loss of a lost card") << true << "100002" << false << QStringList{"此卡已经挂失处理！"};
        QTest::newRow("loss of an unknown card") << true << "9" << false << QStringList{"没有此姓名的会员!"};
        QTest::newRow("unblock of a lost card") << false << "100002" << true << QStringList();
        QTest::newRow("unblock of a card in use") << false << "100001" << false
                                                  << QStringList{"此卡不是挂失状态，不要解失处理！"};
        // The quotes must be matched as part of a card number, so the search finds no member and
        // gives the unknown-card message.
        QTest::newRow("unblock of an unknown card") << false << "9' OR '1'='1" << false << QStringList{"没有此姓名的会员!"};
    }
    void searchMessages()
    {
        QFETCH(bool, lossWindow);
        QFETCH(QString, card);
        QFETCH(bool, offered);
        QFETCH(QStringList, messages);
        TestEnvironment env;
        addMembers(env);
        std::unique_ptr<CardUseStateWindow> window;
        if (lossWindow)
            window = std::make_unique<Tfmdis_ic>(env.context());
        else
            window = std::make_unique<Tfm_undisic>(env.context());
        window->show();
        search(*window, card);
        QCOMPARE(env.prompter.texts(), messages);
        QCOMPARE(button(*window, lossWindow ? "bntdis" : "bntundis")->isEnabled(), offered);
        // Only a search that finds no member leaves the grid empty; a refused change still shows
        // the one card found.
        QCOMPARE(window->grid()->rowCountOfResult(), messages.contains("没有此姓名的会员!") ? 0 : 1);
    }

    // Loss report and unblock, one after the other, with their log entries and row colours.
    void lossThenUnblock()
    {
        TestEnvironment env;
        addMembers(env);
        Tfmdis_ic loss(env.context());
        loss.show();
        search(loss, "100001");
        // Before the loss the row has no foreground colour; after it the row is red, so the colour
        // follows the stored state.
        QVERIFY(!loss.grid()->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
        QTest::mouseClick(button(loss, "bntdis"), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(useState(env, "100001"), 0);
        QVERIFY(!button(loss, "bntdis")->isEnabled());
        QCOMPARE(loss.grid()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // The state by its name, not its code.
        QCOMPARE(loss.grid()->displayText(0, loss.grid()->columnOf("MemberUseState")), QStringLiteral("挂失"));
        // A log entry holds type, operator, date and memo, in that order.
        QCOMPARE(log(env), QStringLiteral("卡挂失|小李|2026-12-12|卡号：100001挂失"));

        Tfm_undisic unblock(env.context());
        unblock.show();
        search(unblock, "100001");
        QTest::mouseClick(button(unblock, "bntundis"), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(useState(env, "100001"), 1);
        QVERIFY(!button(unblock, "bntundis")->isEnabled());
        QVERIFY(!unblock.grid()->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(unblock.grid()->displayText(0, unblock.grid()->columnOf("MemberUseState")), QStringLiteral("正常"));
        // The unblock appends its own row and keeps the loss entry before it.
        QCOMPARE(log(env), QStringLiteral("卡挂失|小李|2026-12-12|卡号：100001挂失;卡解失|小李|2026-12-12|卡号：100001解失"));
        // The other seeded card keeps its lost state; unblocking 100001 touches only that row.
        QCOMPARE(useState(env, "100002"), 0);
        KIRN_VERIFY_BALANCES(env);
    }

    // The change is judged on the row as stored: a card changed meanwhile by another window is
    // refused with the message of the Part, nothing is logged.
    void changeMadeMeanwhileRefused_data()
    {
        QTest::addColumn<bool>("lossWindow");
        QTest::addColumn<QString>("message");
        QTest::newRow("lost meanwhile") << true << "此卡已经挂失！系统中已经不能使用！";
        QTest::newRow("unblocked meanwhile") << false << "此卡不是处于挂失状态！系统中已经能使用！";
    }
    void changeMadeMeanwhileRefused()
    {
        QFETCH(bool, lossWindow);
        QFETCH(QString, message);
        TestEnvironment env;
        addMembers(env);
        std::unique_ptr<CardUseStateWindow> window;
        if (lossWindow)
            window = std::make_unique<Tfmdis_ic>(env.context());
        else
            window = std::make_unique<Tfm_undisic>(env.context());
        window->show();
        const QString card = lossWindow ? "100001" : "100002";
        search(*window, card);
        // Changes the stored state behind the window after the search, so the button is still
        // enabled but the row already holds the target state; the click must re-read the row and
        // refuse.
        QVERIFY(env.exec("UPDATE Member SET MemberUseState = ? WHERE MemberCardID = ?", {lossWindow ? 0 : 1, card}));
        QTest::mouseClick(button(*window, lossWindow ? "bntdis" : "bntundis"), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList{message});
        // An empty log shows the refused change recorded nothing.
        QCOMPARE(log(env), QString());
    }

    // By name: both members are listed; the change follows the current row.
    void lossByName()
    {
        TestEnvironment env;
        addMembers(env);
        Tfmdis_ic loss(env.context());
        loss.show();
        // RadioButton2 makes the search use the name in edtname instead of Edit1.
        loss.findChild<QRadioButton *>("RadioButton2")->setChecked(true);
        loss.findChild<QLineEdit *>("edtname")->setText(QStringLiteral("王芳"));
        QTest::mouseClick(button(loss, "bntfind"), Qt::LeftButton);
        QCOMPARE(loss.grid()->rowCountOfResult(), 2);
        QVERIFY(button(loss, "bntdis")->isEnabled());
        // Row 1 is the lost card, so the loss button turns off there and back on at row 0; the
        // button follows the current row, not the search as a whole.
        loss.grid()->setCurrentRow(1);
        QVERIFY(!button(loss, "bntdis")->isEnabled());
        loss.grid()->setCurrentRow(0);
        QTest::mouseClick(button(loss, "bntdis"), Qt::LeftButton);
        QCOMPARE(useState(env, "100001"), 0);
        QCOMPARE(log(env), QStringLiteral("卡挂失|小李|2026-12-12|卡号：100001挂失"));
    }

    void failedWriteChangesNothing()
    {
        TestEnvironment env;
        addMembers(env);
        // Inserts into logrecord now fail, so the state update and its log entry have to succeed
        // or fail together.
        QVERIFY(env.refuseWrites("INSERT", "logrecord"));
        Tfmdis_ic loss(env.context());
        loss.show();
        search(loss, "100001");
        QTest::mouseClick(button(loss, "bntdis"), Qt::LeftButton);
        QCOMPARE(env.prompter.messages.size(), 1);
        QVERIFY(env.prompter.lastText().startsWith(QStringLiteral("数据保存出错，卡状态没有改变！")));
        // The card is still in use after the failed log write, and the button stays enabled so the
        // operator can try again.
        QCOMPARE(useState(env, "100001"), 1);
        QVERIFY(button(loss, "bntdis")->isEnabled());
    }
};

QTEST_MAIN(TestCardState)
#include "tst_cardstate.moc"
