/*
 * Tests three member query windows, for birthdays, new-member tracking and card balance, plus the
 * birthday condition helper, each against rows seeded into a TestEnvironment. A test sets the
 * window's inputs, clicks bntquery and reads one field of the resulting DataGrid through column().
 * It then checks the prompter messages and the print settings built from the last query.
 * closeModal lets a test press a button that opens a modal dialog, by polling for that dialog and
 * closing it.
 */
#include "TestEnvironment.h"

#include "MemberQueries.h"
#include "Tfm_browbirthday.h"
#include "Tfm_mbgz.h"
#include "Tfm_mbyue.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using namespace kirn;
using namespace kirn::members;
using kirn::test::TestEnvironment;

namespace {

void addBirthdays(TestEnvironment &env)
{
    // The birthdays cover month ends, a leap day, both sides of the new year, an empty string, a
    // NULL, a date without a year and a month without padding; the last four never appear in any
    // expected result.
    const QList<QPair<QString, QVariant>> rows = {
        {"A", "1990-03-01"}, {"B", "2000-03-31"}, {"C", "1985-03-15"}, {"D", "1992-02-29"},
        {"E", "1970-04-01"}, {"F", "1999-02-28"}, {"G", "1980-12-25"}, {"H", "1995-01-05"},
        {"I", ""}, {"J", QVariant()}, {"K", "3-15"}, {"L", "1990-3-15"},
    };
    for (const auto &[id, birthday] : rows)
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberBrithday, MemberPhono) VALUES (?, ?, ?, '0571-1')",
                         {id, QStringLiteral("会员") + id, birthday}));
}

void addRegistrations(TestEnvironment &env)
{
    // T0 is found with 0 days, so it sits on the environment's today. T7, T8 and T30 lie that many
    // days earlier, NEXT lies one day later, and NONE has no date.
    const QList<QPair<QString, QVariant>> rows = {
        {"T0", "2026-12-12"}, {"T7", "2026-12-05"}, {"T8", "2026-12-04"}, {"T30", "2026-11-12"},
        {"NEXT", "2026-12-13"}, {"NONE", QVariant()},
    };
    for (const auto &[id, date] : rows)
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberCardID, MemberName, MemberFristTime) VALUES (?, ?, ?, ?)",
                         {id, id, QStringLiteral("新") + id, date}));
}

// Values are read in grid order and are not sorted, so each expected list also checks the row
// order.
QStringList column(DataGrid *grid, const QString &field)
{
    QStringList values;
    for (int row = 0; row < grid->rowCountOfResult(); ++row)
        values << grid->value(row, field).toString();
    return values;
}

void click(QWidget &window, const char *button)
{
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
}

// Runs `action` and closes the modal dialog it opens; the class name of that dialog.
QString closeModal(const std::function<void()> &action)
{
    // The timer lives on this stack frame and fires only while action runs an event loop, as a
    // modal dialog does. It records the first modal widget's class name, closes the dialog so
    // action can return, and stops. If no modal widget appears, the name returned stays empty.
    QString shown;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
            poll.stop();
        }
    });
    poll.start();
    action();
    return shown;
}

} // namespace

class TestMemberQueries : public QObject
{
    Q_OBJECT

private slots:
    void birthdayRanges_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("members");
        // Only month and day are compared, so the year is ignored; rows come in month-day order: A
        // (03-01), C (03-15), B (03-31).
        QTest::newRow("March of any year") << QDate(2026, 3, 1) << QDate(2026, 3, 31) << QStringList{"A", "C", "B"};
        // The range runs through 02-29 of a leap year, so D matches; in the next row, 02-28 alone
        // finds only F.
        QTest::newRow("range over 02-29 finds the leap-day birth") << QDate(2024, 2, 28) << QDate(2024, 3, 1)
                                                                  << QStringList{"F", "D", "A"};
        QTest::newRow("28 February alone misses it") << QDate(2026, 2, 28) << QDate(2026, 2, 28) << QStringList{"F"};
        // 12-20 to 01-10 wraps past the new year: G (12-25) and H (01-05) both match, with the
        // December part listed first.
        QTest::newRow("across the new year") << QDate(2004, 12, 20) << QDate(2005, 1, 10) << QStringList{"G", "H"};
        QTest::newRow("one day") << QDate(2026, 12, 25) << QDate(2026, 12, 25) << QStringList{"G"};
        QTest::newRow("whole year: only full dates") << QDate(2026, 1, 1) << QDate(2026, 12, 31)
                                                     << QStringList{"H", "F", "D", "A", "C", "B", "E", "G"};
        // An empty result raises no message here; the check at the end of the test covers every
        // row of the table.
        QTest::newRow("nobody") << QDate(2026, 6, 1) << QDate(2026, 6, 30) << QStringList{};
    }
    void birthdayRanges()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, members);
        TestEnvironment env;
        addBirthdays(env);
        Tfm_browbirthday window(env.context());
        window.show();
        window.findChild<QDateEdit *>("DateEdit1")->setDate(from);
        window.findChild<QDateEdit *>("DateEdit2")->setDate(to);
        click(window, "bntquery");
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(column(window.grid(), "memberid"), members);
    }

    void birthdayEndBeforeStartIsRefused()
    {
        TestEnvironment env;
        addBirthdays(env);
        Tfm_browbirthday window(env.context());
        window.show();
        window.findChild<QDateEdit *>("DateEdit1")->setDate(QDate(2026, 3, 31));
        window.findChild<QDateEdit *>("DateEdit2")->setDate(QDate(2026, 3, 1));
        click(window, "bntquery");
        // Reversed dates raise one message and run no query, so the grid keeps no result.
        QCOMPARE(env.prompter.texts(), QStringList{"开始日期不能大于结束日期!"});
        QVERIFY(!window.grid()->hasResult());
        // Only the month-days of a query that ran are printed.
        QCOMPARE(window.printSettings().linesBeforeGrid, QStringList{"查询条件: 月日 到： 月日"});
    }

    void birthdayWindowStartsAtTodayAndPrintsItsCondition()
    {
        TestEnvironment env;
        addBirthdays(env);
        Tfm_browbirthday window(env.context());
        QCOMPARE(window.windowTitle(), QStringLiteral("会员生日查询"));
        window.show();
        // Both date edits start on the environment's today, which is the date that T0 in
        // addRegistrations also uses.
        QCOMPARE(window.findChild<QDateEdit *>("DateEdit1")->date(), QDate(2026, 12, 12));
        QCOMPARE(window.findChild<QDateEdit *>("DateEdit2")->date(), QDate(2026, 12, 12));
        window.findChild<QDateEdit *>("DateEdit1")->setDate(QDate(2026, 3, 1));
        window.findChild<QDateEdit *>("DateEdit2")->setDate(QDate(2026, 3, 31));
        click(window, "bntquery");
        const GridPrintSettings settings = window.printSettings();
        QCOMPARE(settings.centreText, QStringList{"会员生日查询表"});
        QCOMPARE(settings.linesBeforeGrid, QStringList{"查询条件: 03月01日 到： 03月31日"});
        QCOMPARE(settings.headerFontFamily, QStringLiteral("宋体"));
        QCOMPARE(settings.headerFontSize, 10);
        // The export title lines repeat the print centre text followed by the condition line.
        QCOMPARE(window.exportTitleLines(), (QStringList{"会员生日查询表", "查询条件: 03月01日 到： 03月31日"}));
        // bntprint opens a modal QPrintPreviewDialog; closeModal closes it and reports its class
        // name.
        QCOMPARE(closeModal([&] { click(window, "bntprint"); }), QStringLiteral("QPrintPreviewDialog"));
        QStringList titles;
        for (const GridColumn &c : window.grid()->columns())
            titles << c.title;
        QCOMPARE(titles, (QStringList{"会员|编号", "会员|姓名", "会员|出生日期", "会员|电话", "会员|手机", "会员|地址"}));
    }

    void conditionLines_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("line");
        QTest::newRow("March") << "03-01" << "03-31" << "查询条件: 03月01日 到： 03月31日";
        // birthdayCondition puts the MM-DD strings into the line as given: a wrapped range keeps
        // its order, and empty strings leave just 月日 on both sides.
        QTest::newRow("new year") << "12-20" << "01-10" << "查询条件: 12月20日 到： 01月10日";
        QTest::newRow("before the first query") << "" << "" << "查询条件: 月日 到： 月日";
    }
    void conditionLines()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, line);
        QCOMPARE(queries::birthdayCondition(from, to), line);
    }

    void newMembersWithinDays_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("members");
        // Days count back from today and include both ends: 0 finds T0, 7 adds T7 and 8 adds T8,
        // listed oldest first. NEXT and NONE never match, and -1 finds nobody.
        QTest::newRow("today") << 0 << QStringList{"T0"};
        QTest::newRow("a week") << 7 << QStringList{"T7", "T0"};
        QTest::newRow("eight days") << 8 << QStringList{"T8", "T7", "T0"};
        QTest::newRow("negative finds nobody") << -1 << QStringList{};
    }
    void newMembersWithinDays()
    {
        QFETCH(int, days);
        QFETCH(QStringList, members);
        TestEnvironment env;
        addRegistrations(env);
        Tfm_mbgz window(env.context());
        QCOMPARE(window.windowTitle(), QStringLiteral("新会员跟踪"));
        QCOMPARE(window.findChild<QPushButton *>("bntclose")->text(), QStringLiteral("关闭"));
        window.show();
        auto *spin = window.findChild<QSpinBox *>("dateedt");
        // The days box starts at 0, so a query without any input finds only today's registrations.
        QCOMPARE(spin->value(), 0);
        spin->setValue(days);
        click(window, "bntquery");
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(column(window.grid(), "MemberCardID"), members);
        // The print condition line embeds the number of days, so 7 gives the text with 7天以内.
        QCOMPARE(window.printSettings().linesBeforeGrid,
                 QStringList{QStringLiteral("查询条件:在 %1天以内申请的新会员").arg(days)});
        QCOMPARE(window.printSettings().centreText, QStringList{"新会员跟踪"});
    }

    void balanceListShowsDebtorsInRedAndSumsThem()
    {
        TestEnvironment env;
        // Footer sums: cent 10 + 5 + 0 = 15 in footer 3, and balance 100.5 - 20.25 + 0 = 80.25 in
        // footer 4.
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberCardID, MemberName, MemberCardType, MemberCent, MemberRemainSuM,"
                         " MemberDiscount) VALUES ('1', '1001', '张三', '金卡', 10, 100.5, 85),"
                         " ('2', '1002', '李四', '银卡', 5, -20.25, 95), ('3', '1003', '王五', '银卡', 0, 0, 100)"));
        Tfm_mbyue window(env.context());
        QCOMPARE(window.windowTitle(), QStringLiteral("会员卡余额查询"));
        QCOMPARE(window.findChild<QLabel *>("lbtitle")->text(), QStringLiteral("会员卡详细信息查询"));
        window.show();
        click(window, "bntquery");
        DataGrid *grid = window.grid();
        QCOMPARE(column(grid, "MemberCardID"), (QStringList{"1001", "1002", "1003"}));
        QAbstractItemModel *cells = grid->model();
        // Every cell of row 1, the debtor's row, is red; row 2 with a balance of 0 is not, so only
        // a negative balance turns a row red.
        for (int c = 0; c < grid->columnCount(); ++c) {
            QCOMPARE(cells->index(1, c).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
            QVERIFY(cells->index(0, c).data(Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));
            QVERIFY(cells->index(2, c).data(Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));
        }
        // Money shows its sign before the currency sign, and a discount shows with a percent sign.
        QCOMPARE(grid->displayText(1, 4), QStringLiteral("-￥20.25"));
        QCOMPARE(grid->displayText(0, 5), QStringLiteral("85%"));
        QCOMPARE(grid->footerText(0), QStringLiteral("小计"));
        QCOMPARE(grid->footerText(3), QStringLiteral("15"));
        QCOMPARE(grid->footerText(4), QStringLiteral("￥80.25"));
        QCOMPARE(grid->column(5).title, QStringLiteral("会员折扣|一般服务折扣"));
        QCOMPARE(window.printSettings().centreText, QStringList{"会员卡余额查询表"});
        QVERIFY(window.printSettings().linesBeforeGrid.isEmpty());
        QCOMPARE(window.printSettings().headerFontFamily, QStringLiteral("宋体"));

        // The queued choice answers the save-path question without an extension. The export adds
        // .xlsx, reports the native path in one message, opens the file once, and suggests a file
        // name built from the centre text.
        env.desktop.choices << env.home() + QStringLiteral("/余额");
        click(window, "bntexcel");
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("已导出到 ") + QDir::toNativeSeparators(env.home() + QStringLiteral("/余额.xlsx"))});
        QCOMPARE(env.desktop.opened.size(), 1);
        QVERIFY(env.desktop.opened.first().endsWith(".xlsx"));
        QCOMPARE(QFileInfo(env.desktop.suggestedPaths.first()).fileName(), QStringLiteral("会员卡余额查询表.xlsx"));
        QVERIFY(QFileInfo(env.desktop.opened.first()).size() > 0);
    }

    void failingQueryShowsTheDatabaseMessage()
    {
        TestEnvironment env;
        Tfm_mbgz window(env.context());
        window.show();
        // Renaming Member after the window has opened makes the next query fail. That failure must
        // raise exactly one message starting with the database-error text and a newline, and must
        // leave the grid without a result.
        QVERIFY(env.exec("ALTER TABLE Member RENAME TO MemberGone"));
        click(window, "bntquery");
        QCOMPARE(env.prompter.messages.size(), 1);
        QVERIFY(env.prompter.lastText().startsWith("数据库查询出错！\n"));
        QVERIFY(!window.grid()->hasResult());
    }
};

QTEST_MAIN(TestMemberQueries)
#include "tst_memberqueries.moc"
