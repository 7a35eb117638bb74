/*
 * Checks how a configured port name becomes a reader port number, how the card layer opens that
 * port, and which reader device the configuration picks. cardportno is a pure mapping tested row
 * by row. The opencardport rows set card type and port in a fresh TestEnvironment, open the port
 * through a CardTestRig's layer, and compare the calls the rig's reader recorded with the
 * prompter's texts. readerChoice builds a whole layer with makeCardLayer and checks whether it
 * holds a SimulatedReader and whether that layer can open.
 */
#include "CardTestRig.h"
#include "TestEnvironment.h"
#include "cardlayer/CardPort.h"
#include "cardlayer/ReaderFactory.h"

#include <QtTest>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;

class TestCardPort : public QObject
{
    Q_OBJECT

private slots:
    void cardportno_data();
    void cardportno();
    void opencardport_data();
    void opencardport();
    void silentReaderFailsToOpen();
    void readerChoice_data();
    void readerChoice();
};

void TestCardPort::cardportno_data()
{
    QTest::addColumn<QString>("cardComm");
    QTest::addColumn<int>("port");   // -1: no port
    QTest::newRow("USB") << "USB" << 100;
    QTest::newRow("COM1") << "COM1" << 0;
    QTest::newRow("COM2") << "COM2" << 1;
    QTest::newRow("COM3") << "COM3" << 2;
    QTest::newRow("COM4") << "COM4" << 3;
    // As the rows expect, a four-character string ending in 1 to 4 maps to port 0 to 3 whatever
    // its first three characters are, while USB is matched only in upper case.
    QTest::newRow("any four ending in 1") << "XYZ1" << 0;
    QTest::newRow("any four ending in 4") << "usb4" << 3;
    QTest::newRow("COM5") << "COM5" << -1;
    QTest::newRow("COM0") << "COM0" << -1;
    QTest::newRow("COM12") << "COM12" << -1;
    QTest::newRow("usb lower case") << "usb" << -1;
    QTest::newRow("three characters") << "CO1" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestCardPort::cardportno()
{
    QFETCH(QString, cardComm);
    QFETCH(int, port);
    const auto result = kirn::cards::cardportno(cardComm);
    // value_or(-1) turns an empty optional into -1, so the single port column covers both the
    // mapped and the refused rows.
    QCOMPARE(result.value_or(-1), port);
}

void TestCardPort::opencardport_data()
{
    QTest::addColumn<QString>("cardType");
    QTest::addColumn<QString>("cardComm");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("USB") << "IC" << "USB" << QStringList{"IC_InitComm 100"} << QStringList();
    QTest::newRow("COM3") << "IC" << "COM3" << QStringList{"IC_InitComm 2"} << QStringList();
    QTest::newRow("no such port") << "IC" << "COM7" << QStringList() << QStringList{"初始化端口出错！"};
    // A blank card type turns the card layer off: openPort reports success without touching the
    // reader or prompting, even for a port that does not map.
    QTest::newRow("card layer off") << " " << "COM7" << QStringList() << QStringList();
}

void TestCardPort::opencardport()
{
    QFETCH(QString, cardType);
    QFETCH(QString, cardComm);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, messages);
    TestEnvironment env;
    CardTestRig rig(env);
    // Clearing the recorded calls and prompts first means the comparisons below see only what
    // openPort does.
    rig.reader().calls().clear();
    env.prompter.clear();
    env.context().configuration().cardType = cardType;
    env.context().configuration().cardComm = cardComm;

    // openPort must succeed exactly when no message is expected, so the messages column decides
    // both checks.
    QCOMPARE(rig.layer().openPort(), messages.isEmpty());
    QCOMPARE(rig.reader().calls(), calls);
    QCOMPARE(env.prompter.texts(), messages);
}

void TestCardPort::silentReaderFailsToOpen()
{
    TestEnvironment env;
    CardTestRig rig(env);
    env.prompter.clear();
    // With the rig's readerSilent fault set, opening fails, no valid handle is kept and the port
    // error is prompted exactly once.
    rig.reader().faults().readerSilent = true;

    QVERIFY(!rig.layer().opencardport());
    QVERIFY(rig.layer().handle() < 0);
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("初始化端口出错！")});
}

void TestCardPort::readerChoice_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("simulated");
    QTest::newRow("SIM") << "SIM" << true;
    QTest::newRow("sim") << "sim" << true;
    // An empty reader setting is expected to give the simulated reader, like SIM in either case.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("not installed") << "PCSC" << false;
}

void TestCardPort::readerChoice()
{
    QFETCH(QString, reader);
    QFETCH(bool, simulated);
    TestEnvironment env;
    env.context().configuration().cardType = QStringLiteral("IC");
    env.context().configuration().reader = reader;

    const auto layer = makeCardLayer(env.context());
    // The dynamic_cast tells whether makeCardLayer chose SimulatedReader; for PCSC the device must
    // be some other type and openPort must fail with one prompt.
    QCOMPARE(dynamic_cast<SimulatedReader *>(&layer->device()) != nullptr, simulated);
    QCOMPARE(layer->openPort(), simulated);
    QCOMPARE(env.prompter.texts(), simulated ? QStringList() : QStringList{QStringLiteral("初始化端口出错！")});
}

QTEST_GUILESS_MAIN(TestCardPort)
#include "tst_cardport.moc"
