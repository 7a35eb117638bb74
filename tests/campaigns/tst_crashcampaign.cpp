// The crash campaign: every money path runs in a child process on a copy of a small shop and is
// killed with SIGKILL at each of its write steps in turn (see CrashPoints.h). After every kill the
// database is opened again as the program opens it and must be sound: its integrity holds, every
// balance is the sum of its movements, no paid bill lacks its lines or member, no document number
// can be issued twice, no card is half renumbered, and the shop is either as it was before the
// operation or as the whole operation leaves it.
//
// KIRN_CRASH_STRIDE=n kills at every n-th step only (the sanitizer pass uses it); the first and
// last steps are always taken.

#include "CardTestRig.h"
#include "CrashPoints.h"
#include "MoneyPaths.h"
#include "ScriptedPrompter.h"
#include "RecordingDesktop.h"
#include "ShopInvariants.h"
#include "TestEnvironment.h"

#include "app/AppContext.h"
#include "app/UnsettledCardWrite.h"
#include "cardlayer/CardLayer.h"
#include "cardlayer/CardLayout.h"
#include "cardlayer/SimulatedReader.h"
#include "cardlayer/SimulatedCardStore.h"
#include "config/Configuration.h"
#include "db/Database.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;
using namespace kirn::test;

namespace {

const char *const ChildSwitch = "--crash-child";
const QString ReportName = QStringLiteral("crash-report.json");

// The card layer as the shop's installation runs it, over the simulated reader of the home.
void switchCardsOn(ConfigurationSettings &configuration)
{
    configuration.cardType = QStringLiteral("IC");
    configuration.reader = QStringLiteral("SIM");
    configuration.cardComm = QStringLiteral("USB");
}

// The child: runs one money path on the shop in `home`, counting its steps, and writes what
// happened to the report file beside the shop (when it lives to do so).
int runChild(int argc, char **argv)
{
    // The paths are driven through their widget-free operation classes.
    QCoreApplication app(argc, argv);
    const QString pathName = QString::fromUtf8(argv[2]);
    const QString home = QString::fromLocal8Bit(argv[3]);
    const int killAt = qEnvironmentVariableIntValue("KIRN_CRASH_AT");
    if (!crash::install()) {
        qCritical("crash child: the counting file layer could not be installed");
        return 2;
    }
    ScriptedPrompter prompter;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    RecordingDesktop desktop;
    const QString connection = QStringLiteral("kirndb");
    int result = 0;
    {
        AppContext context(home, prompter, clock, desktop, connection);
        context.configuration() = config::readConfiguration(home);
        switchCardsOn(context.configuration());
        QString error;
        if (!db::open(db::fileForAlias(home, QStringLiteral("KIRNhair")), connection, &error)) {
            qCritical("crash child: %s", qPrintable(error));
            return 2;
        }
        context.reloadParameters();
        context.loggedInOperator().loginName = QStringLiteral("收银员");
        cards::CardLayer layer(context,
                               std::make_unique<crash::CountingCardDevice>(std::make_unique<cards::SimulatedReader>(home)),
                               [](int) {});
        layer.opencardport();
        layer.loadcardpwd();
        context.setCardLayer(&layer);

        const campaign::MoneyPath path = campaign::moneyPath(pathName);
        if (!path.run) {
            qCritical("crash child: no money path named %s", qPrintable(pathName));
            return 2;
        }
        if (!path.cardInReader.isEmpty() && !cards::SimulatedCardStore(home).insert(path.cardInReader, &error)) {
            qCritical("crash child: %s", qPrintable(error));
            return 2;
        }
        prompter.clear();
        crash::arm(killAt);
        const bool done = path.run(context, &error);
        crash::disarm();

        QJsonObject report;
        report.insert(QStringLiteral("done"), done);
        report.insert(QStringLiteral("error"), error);
        report.insert(QStringLiteral("steps"), QJsonArray::fromStringList(crash::steps()));
        report.insert(QStringLiteral("messages"), QJsonArray::fromStringList(prompter.texts()));
        QFile file(QDir(home).filePath(ReportName));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(report).toJson()) < 0)
            result = 2;
        result = result ? result : (done ? 0 : 3);
        context.setCardLayer(nullptr);
    }
    db::close(connection);
    return result;
}

struct ChildRun
{
    bool killed = false;
    int exitCode = -1;
    QString output;
    QJsonObject report;
};

ChildRun runPath(const QString &home, const QString &path, int killAt)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KIRN_CRASH_AT"), QString::number(killAt));
    // What a killed child leaves in temporary folders goes with the shop's copy.
    const QString temporary = QDir(home).filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildSwitch), path, home});
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        run.output = QStringLiteral("the child did not finish");
        return run;
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAll());
    QFile file(QDir(home).filePath(ReportName));
    if (file.open(QIODevice::ReadOnly))
        run.report = QJsonDocument::fromJson(file.readAll()).object();
    return run;
}

QByteArray cardMemory(const QString &home, const QString &name);

// Opens the shop's database as the program does and checks it; the problems found, and the
// footprint in `footprint`. With a card name, the card must also hold what the books say.
QStringList inspect(const QString &home, QString *footprint, const QString &cardName = QString())
{
    static int serial = 0;
    const QString connection = QStringLiteral("crash-check-%1").arg(++serial);
    QString error;
    QStringList problems;
    if (!db::open(db::fileForAlias(home, QStringLiteral("KIRNhair")), connection, &error)) {
        problems << QStringLiteral("the database does not open: ") + error;
    } else {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        problems = invariants::all(db) + invariants::memberVisits(db) + invariants::memberTotals(db);
        if (!cardName.isEmpty())
            problems << invariants::cardBalance(db, cardMemory(home, cardName));
        *footprint = invariants::footprint(db);
    }
    db::close(connection);
    return problems;
}

// The memory of the named card in the home's simulated reader; empty when there is none.
QByteArray cardMemory(const QString &home, const QString &name)
{
    if (name.isEmpty())
        return {};
    const std::optional<cards::SimulatedCard> card = cards::SimulatedCardStore(home).load(name);
    return card ? card->memory() : QByteArray();
}

// What a card holds, for a failure message: its number, balance, payments, spending and
// points, and the values before a change still pending.
QString cardSummary(const QByteArray &memory)
{
    if (memory.isEmpty())
        return QStringLiteral("no card");
    const cards::layout::CardContents card = cards::layout::decode(memory);
    const auto values = [](const cards::layout::AccountValues &v) {
        return QStringLiteral("balance %1, payments %2, spending %3, points %4")
            .arg(double(v.balance), 0, 'f', 2).arg(double(v.payments)).arg(double(v.spending), 0, 'f', 2).arg(double(v.points));
    };
    return QStringLiteral("card %1: %2%3").arg(card.number, values(card.accountValues()),
                                               card.changePending ? QStringLiteral(" (pending; before: %1)").arg(values(card.beforeChange))
                                                                  : QString());
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list << item.toString();
    return list;
}

} // namespace

class TestCrashCampaign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.isValid());
        QString error;
        QVERIFY2(campaign::buildShopInto(m_fixture.path(), &error), qPrintable(error));
        QTemporaryDir copy;
        QVERIFY(TestEnvironment::copyHome(m_fixture.path(), copy.path()));
        const QStringList problems = inspect(copy.path(), &m_before);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void killedAtEveryWriteStep_data()
    {
        QTest::addColumn<QString>("path");
        for (const campaign::MoneyPath &path : campaign::moneyPaths())
            QTest::newRow(qPrintable(path.name)) << path.name;
    }

    // The path runs once whole, which counts its steps and gives the shop after it; then once
    // for every step, killed just before that step.
    void killedAtEveryWriteStep()
    {
        QFETCH(QString, path);
        const QString cardName = campaign::moneyPath(path).cardInReader;
        const QByteArray cardBefore = cardMemory(m_fixture.path(), cardName);
        QString after;
        QByteArray cardAfter;
        QStringList steps;
        {
            QTemporaryDir home;
            QVERIFY(TestEnvironment::copyHome(m_fixture.path(), home.path()));
            const ChildRun whole = runPath(home.path(), path, 0);
            QVERIFY2(!whole.killed && whole.exitCode == 0,
                     qPrintable(QStringLiteral("%1 did not go through: %2 %3 %4")
                                    .arg(path, whole.report.value("error").toString(),
                                         strings(whole.report.value("messages")).join('|'), whole.output)));
            steps = strings(whole.report.value("steps"));
            QVERIFY2(!steps.isEmpty(), "no write step was counted");
            const QStringList problems = inspect(home.path(), &after, cardName);
            QVERIFY2(problems.isEmpty(), qPrintable(path + ": " + problems.join('\n')));
            QVERIFY2(after != m_before, "the path changed nothing");
            QVERIFY2(!UnsettledCardWrite::leftBehind(home.path()), "a finished operation left its card note behind");
            cardAfter = cardMemory(home.path(), cardName);
        }

        const int stride = std::max(1, qEnvironmentVariableIntValue("KIRN_CRASH_STRIDE"));
        int tried = 0;
        int before = 0;
        int cardAhead = 0;
        for (int n = 1; n <= steps.size(); ++n) {
            if (n != 1 && n != steps.size() && n % stride != 0)
                continue;
            QTemporaryDir home;
            QVERIFY(TestEnvironment::copyHome(m_fixture.path(), home.path()));
            const ChildRun run = runPath(home.path(), path, n);
            const QString where = QStringLiteral("%1, killed before step %2 of %3 (%4)").arg(path).arg(n).arg(steps.size()).arg(steps.at(n - 1));
            QVERIFY2(run.killed, qPrintable(where + ": the child was not killed: " + run.output));
            QString footprint;
            const QStringList problems = inspect(home.path(), &footprint);
            QVERIFY2(problems.isEmpty(), qPrintable(where + ":\n" + problems.join('\n')));
            QVERIFY2(footprint == m_before || footprint == after,
                     qPrintable(where + ": the shop is neither as before nor as after the operation; against before:\n"
                                + invariants::footprintDifference(m_before, footprint) + "\nagainst after:\n"
                                + invariants::footprintDifference(after, footprint)));
            // A card written while the books stayed as before: the next start must be able to say so.
            if (footprint == m_before && cardMemory(home.path(), cardName) != cardBefore) {
                ++cardAhead;
                QVERIFY2(UnsettledCardWrite::leftBehind(home.path()),
                         qPrintable(where + ": the card was written, the books were not, and no note says so"));
            }
            // Books as after the operation come with the card written: the operation committed only
            // once the card held what the books now say.
            if (footprint == after && !cardName.isEmpty())
                QVERIFY2(cardMemory(home.path(), cardName) == cardAfter,
                         qPrintable(where + ": the books are as after the operation, but the card is not as the operation"
                                    " left it: " + cardSummary(cardMemory(home.path(), cardName)) + "; after the operation: "
                                    + cardSummary(cardAfter)));
            if (footprint == m_before)
                ++before;
            ++tried;
        }
        qInfo().noquote() << QStringLiteral("crash campaign: %1: %2 kill points (%3 tried), every one held"
                                            " (%4 left the shop as before, %5 as after; %6 left the card ahead of the books, each with"
                                            " its note for the next start)")
                                 .arg(path).arg(steps.size()).arg(tried).arg(before).arg(tried - before).arg(cardAhead);
    }

private:
    QTemporaryDir m_fixture;
    QString m_before;
};

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], ChildSwitch) == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestCrashCampaign test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashcampaign.moc"
