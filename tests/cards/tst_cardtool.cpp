/*
 * Runs the built kirn-card command-line program as a child process and checks its exit codes,
 * standard output and standard error. initTestCase must run first, because it builds the program
 * path from KIRN_TEST_BINARY_DIR and fails the case if no executable is there. kirnCard starts the
 * program with given arguments and environment and collects the outcome into a Run.
 * cardIssuedByTheLayerShowsFieldByField shares one home directory between the tool and the
 * in-process card layer, so a card the tool creates is issued and paid by the layer and then
 * dumped by the tool. refusals and homeFromTheEnvironment use a temporary home instead.
 */
#include "CardTestRig.h"
#include "ExactMoney.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QtTest>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;
using kirn::test::yuan;

namespace {

// exitCode keeps -1 when the process timed out or did not exit normally, so any comparison with a
// real exit code fails.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestCardTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cardIssuedByTheLayerShowsFieldByField();
    void refusals_data();
    void refusals();
    void homeFromTheEnvironment();

private:
    // The environment defaults to the test process's own; homeFromTheEnvironment passes a copy
    // with KIRN_HOME added.
    Run kirnCard(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    QString m_program;
};

void TestCardTool::initTestCase()
{
    // With the variable unset the path becomes "/kirn-card", and the executable check below fails
    // the case, naming that path.
    m_program = qEnvironmentVariable("KIRN_TEST_BINARY_DIR") + QStringLiteral("/kirn-card");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program + " is not built"));
}

Run TestCardTool::kirnCard(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(m_program, args);
    Run run;
    // Waits up to 30 seconds; a run that does not finish returns the default Run with exit code -1
    // and empty output.
    if (!p.waitForFinished(30000))
        return run;
    // A crash counts as -1 rather than whatever exitCode() reports after an abnormal exit.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

void TestCardTool::cardIssuedByTheLayerShowsFieldByField()
{
    TestEnvironment env;
    CardTestRig rig(env);
    const QString home = env.home();

    // create then insert puts a blank card named member1 into the reader of the shared home; list
    // must mark it as in the reader.
    QCOMPARE(kirnCard({"--home", home, "create", "member1", "--psc", "2B2B2B"}).exitCode, 0);
    QCOMPARE(kirnCard({"--home", home, "insert", "member1"}).exitCode, 0);
    const Run listed = kirnCard({"--home", home, "list"});
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.out.contains(QStringLiteral("member1  SLE4442  空白卡  [在读卡器中]")), qPrintable(listed.out));

    // The running program sees the card the tool inserted and issues it.
    QVERIFY(rig.layer().checkcard());
    // The issue sets balance 500 and usable amount 450; the payment then leaves balance 420, spent
    // 80 and 33 points, which the dump lines below must show.
    QCOMPARE(rig.layer().issuecard({QStringLiteral("C0815"), yuan(500), yuan(450), 25, QStringLiteral("2B2B2B")}),
             IssueOutcome::Written);
    QVERIFY(rig.layer().paycard(QStringLiteral("C0815"), yuan(420), yuan(80), 33));

    const Run dump = kirnCard({"--home", home, "dump"});
    QCOMPARE(dump.exitCode, 0);
    const QStringList expected{
        "卡: member1  芯片: SLE4442", "000: A2 13 10 91",
        "032: 43 30 38 31 35 00 30 31",
        "保护位(0-31): 11110000000000000000000000000000",
        "密码错误计数器: 7 (还可试3次)", "已发卡: 是",
        "卡号: C0815", "店号: 01", "消费次数: 1", "余额: 420.00", "可用金额: 450.00",
        "消费金额: 80.00", "积分: 33", "未完成的写卡: 无"};
    // Each expected line only has to appear somewhere in the output, so the dump may print more
    // lines without failing.
    for (const QString &line : expected)
        QVERIFY2(dump.out.contains(line), qPrintable(line + "\n" + dump.out));

    // A payment interrupted after the balance was written: the dump says what the card counts as.
    rig.reader().pullCardOutAfter(8);
    QVERIFY(!rig.layer().paycard(QStringLiteral("C0815"), yuan(400), yuan(20), 35));
    const Run interrupted = kirnCard({"--home", home, "dump", "member1"});
    QVERIFY2(interrupted.out.contains(QStringLiteral("余额: 400.00")), qPrintable(interrupted.out));
    QVERIFY2(interrupted.out.contains(QStringLiteral(
                 "未完成的写卡: 有，卡按改动前的资料计：消费次数 1，余额 420.00，消费金额 80.00，积分 33")),
             qPrintable(interrupted.out));
    // The pull-out left the reader empty, so inserting member1 again succeeds.
    QCOMPARE(kirnCard({"--home", home, "insert", "member1"}).exitCode, 0);

    // After remove the card layer finds no card and prompts, yet the card's file remains, so a
    // dump by name still shows its number.
    QCOMPARE(kirnCard({"--home", home, "remove"}).exitCode, 0);
    QVERIFY(!rig.layer().checkcard());
    QCOMPARE(env.prompter.lastText(), QStringLiteral("没有检测到IC卡，请插卡卡！"));
    QVERIFY(kirnCard({"--home", home, "dump", "member1"}).out.contains(QStringLiteral("卡号: C0815")));
}

void TestCardTool::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("complaint");
    // Exit code 1 marks a refused request and 2 an unknown command or wrong arguments; each
    // complaint only has to appear within standard error.
    QTest::newRow("existing card") << QStringList{"create", "a"} << 1 << "卡 a 已经存在";
    QTest::newRow("bad code") << QStringList{"create", "b", "--psc", "2B2B"} << 1 << "密码必须是6位十六进制数字：2B2B";
    QTest::newRow("bad chip") << QStringList{"create", "b", "--chip", "5528"} << 1 << "芯片只能是 4442 或 4428";
    QTest::newRow("bad name") << QStringList{"create", "a/b"} << 1 << "卡名只能由字母";
    QTest::newRow("second card") << QStringList{"insert", "c"} << 1 << "读卡器里已经有卡 a，请先取出";
    QTest::newRow("unknown card") << QStringList{"dump", "zz"} << 1 << "没有名为 zz 的卡";
    QTest::newRow("unknown command") << QStringList{"format"} << 2 << "未知命令：format";
    QTest::newRow("missing name") << QStringList{"insert"} << 2 << "命令 insert 的参数不对";
}

void TestCardTool::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, complaint);
    QTemporaryDir home;
    // Every row starts from the same home: cards a and c exist and a is in the reader, which the
    // existing-card and second-card rows depend on.
    QCOMPARE(kirnCard({"--home", home.path(), "create", "a"}).exitCode, 0);
    QCOMPARE(kirnCard({"--home", home.path(), "create", "c"}).exitCode, 0);
    QCOMPARE(kirnCard({"--home", home.path(), "insert", "a"}).exitCode, 0);

    const Run run = kirnCard(QStringList{"--home", home.path()} + args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
    // The list still has two lines, one per card, so no refused request added a card.
    QCOMPARE(kirnCard({"--home", home.path(), "list"}).out.count(QLatin1Char('\n')), 2);
}

void TestCardTool::homeFromTheEnvironment()
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIRN_HOME"), home.path());
    // Without --home the tool takes its home from KIRN_HOME; the new card's file lands in its
    // cards directory named after the card with a .card suffix. A lower-case code is accepted.
    QCOMPARE(kirnCard({"create", "e1", "--psc", "7c5e19", "--chip", "4428"}, env).exitCode, 0);
    QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("/cards/e1.card")));
    const Run dump = kirnCard({"--home", home.path(), "dump", "e1"});
    QVERIFY(dump.out.contains(QStringLiteral("芯片: SLE4428")));
    // A card that was only created is reported as not issued.
    QVERIFY(dump.out.contains(QStringLiteral("已发卡: 否")));
}

QTEST_GUILESS_MAIN(TestCardTool)
#include "tst_cardtool.moc"
