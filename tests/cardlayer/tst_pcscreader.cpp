/*
 * Exercises PcscReader against a running PC/SC stack started per test through VirtualReader, whose
 * SimulatedCardStore backs the virtual card so tests can inspect memory, code and error counter
 * directly. Three tests check pure rules that need no reader: picking a reader name, parsing the
 * reader setting and recognising the card's answer to reset. Every other test is skipped in init
 * when stackProblem found a reason the stack cannot start. The reader tests put and pull cards
 * through the card process, drive the IC_* calls and compare return codes and stored bytes. The
 * last tests run whole card layers on the stack, compare them with the simulated reader and follow
 * cards inserted through the store.
 */
#include "CardTestRig.h"
#include "PcscTestDaemon.h"
#include "ExactMoney.h"
#include "TestEnvironment.h"
#include "VirtualCardProcess.h"
#include "cardlayer/CardLayout.h"
#include "cardlayer/PcscReader.h"
#include "cardlayer/ReaderFactory.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::CardTestRig;
using kirn::test::PcscTestDaemon;
using kirn::test::TestEnvironment;
using kirn::test::yuan;
using kirn::test::VirtualCardProcess;

namespace {

// Blank is the code put() gives newly made cards; System is the code codeChange writes.
const QString Blank = QStringLiteral("2B2B2B");
const QString System = QStringLiteral("7C5E19");

// pcscd with the vpcd virtual reader, kirn-vicc serving the home folder's cards on the first
// slot, and a PcscReader (first reader) opened on USB.
struct VirtualReader
{
    // Each step runs only if error is still empty, so error holds the first failure and handle
    // stays -1 unless the whole chain started.
    VirtualReader()
    {
        error = daemon.start();
        if (error.isEmpty())
            attachCard();
        if (error.isEmpty())
            handle = reader.IC_InitComm(CardDevice::UsbPort);
    }

    // Replacing card drops any previous card process; readerVanishesAndComesBack calls this again
    // after restarting the daemon so the card serves the new instance.
    void attachCard()
    {
        card = std::make_unique<VirtualCardProcess>(home.path(), daemon.slotPort(0));
        error = card->startError();
    }

    // Puts the card into the reader (a blank one is made first when there is none of that
    // name) and waits until pcscd has seen it.
    bool put(const QString &name = QStringLiteral("c1"), SimulatedCard::Chip chip = SimulatedCard::Chip::Sle4442)
    {
        QString why;
        // An existing card of that name is reused unchanged, so putting c1 back brings back its
        // written memory and code.
        if (!store.exists(name) && !store.create(name, SimulatedCard::blank(*psc::toBytes(Blank), chip), &why))
            return false;
        // Success needs the card process to accept the insert with no error text and pcscd to see
        // slot 0 occupied.
        return card->insert(name).isEmpty() && daemon.waitForCard(0, true);
    }

    bool pull() { return card->remove().isEmpty() && daemon.waitForCard(0, false); }

    // Loads the card straight from the store that the virtual card serves, bypassing the reader.
    SimulatedCard stored(const QString &name = QStringLiteral("c1")) const { return *store.load(name); }

    // Members are built in declaration order and destroyed in reverse: home exists before store
    // takes its path, and reader is torn down before card and daemon.
    QTemporaryDir home;
    PcscTestDaemon daemon;
    SimulatedCardStore store{home.path()};
    std::unique_ptr<VirtualCardProcess> card;
    PcscReader reader;
    qint32 handle = -1;
    QString error;
};

// Returns an empty string when the stack can run, otherwise the first reason found: missing system
// parts, an unbuilt kirn-vicc, or the start error of a trial daemon.
QString stackProblem()
{
    if (const QString missing = PcscTestDaemon::missingParts(); !missing.isEmpty())
        return missing;
    if (VirtualCardProcess::program().isEmpty())
        return QStringLiteral("kirn-vicc is not built");
    PcscTestDaemon trial;
    return trial.start();
}

} // namespace

// The PC/SC reader over the real stack: pcscd, the vpcd virtual reader driver and the virtual
// SLE4442 card kirn-vicc.
class TestPcscReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Rules that need no reader.
    void readerChoice_data();
    void readerChoice();
    void readerSetting_data();
    void readerSetting();
    void cardAnswerToReset_data();
    void cardAnswerToReset();

    void portsAndNamedReaders_data();
    void portsAndNamedReaders();
    void noServiceNoReader();
    void statusFollowsTheCard();
    void cardTypeFromTheAnswerToReset();
    void codeTriesAndTheLock();
    void writesNeedTheCodeAndAreReadBack();
    void downEndsTheVerifiedAccess();
    void codeChange();
    void statusWordsAreChecked_data();
    void statusWordsAreChecked();
    void cardPulledOrSwappedMidAccess();
    void readerVanishesAndComesBack();
    void cardsHoldTheSameBytesAsOnTheSimulatedReader();
    void operatorMessagesForAMissingOrVanishedReader();
    void virtualCardFollowsTheCardStore();

private:
    // Filled once in initTestCase and read by init before every test.
    QString m_stackProblem;
};

void TestPcscReader::initTestCase()
{
    m_stackProblem = stackProblem();
}

void TestPcscReader::init()
{
    // These three tests only call static functions or build a device without opening it, so they
    // run even without the stack.
    static const QSet<QByteArray> withoutReader{"readerChoice", "readerSetting", "cardAnswerToReset"};
    if (!m_stackProblem.isEmpty() && !withoutReader.contains(QTest::currentTestFunction()))
        QSKIP(qPrintable(QStringLiteral("the PC/SC stack cannot run here: ") + m_stackProblem));
}

void TestPcscReader::readerChoice_data()
{
    QTest::addColumn<QStringList>("readers");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("chosen");   // empty: none
    const QStringList acs{"ACS ACR38U 00 00", "ACS ACR39U ICC Reader 01 00"};
    // An empty wanted name takes the first reader listed.
    QTest::newRow("no name: the first reader") << acs << "" << "ACS ACR38U 00 00";
    QTest::newRow("exact name") << acs << "ACS ACR39U ICC Reader 01 00" << "ACS ACR39U ICC Reader 01 00";
    // A wanted name matches the start of a reader name, ignoring case.
    QTest::newRow("start of a name, any case") << acs << "acs acr39u" << "ACS ACR39U ICC Reader 01 00";
    // The longer name is listed first, yet the exact match wins over that earlier prefix match.
    QTest::newRow("exact name before a longer one")
        << QStringList{"Virtual PCD 00 00 (2)", "Virtual PCD 00 00"} << "Virtual PCD 00 00" << "Virtual PCD 00 00";
    QTest::newRow("reader not there") << acs << "OMNIKEY" << "";
    QTest::newRow("no readers") << QStringList() << "" << "";
}

void TestPcscReader::readerChoice()
{
    QFETCH(QStringList, readers);
    QFETCH(QString, wanted);
    QFETCH(QString, chosen);
    QCOMPARE(PcscReader::chooseReader(readers, wanted).value_or(QString()), chosen);
}

void TestPcscReader::readerSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("pcsc");
    QTest::addColumn<QString>("readerName");
    QTest::newRow("PCSC") << "PCSC" << true << "";
    QTest::newRow("any case") << "pcsc" << true << "";
    QTest::newRow("named reader") << "PCSC:ACS ACR38U 00 00" << true << "ACS ACR38U 00 00";
    // Blanks are trimmed around the whole setting and around the name after the colon.
    QTest::newRow("blanks around the name") << " PCSC: Virtual PCD 00 01 " << true << "Virtual PCD 00 01";
    QTest::newRow("colon without a name") << "PCSC:" << true << "";
    QTest::newRow("simulated") << "SIM" << false << "";
    QTest::newRow("empty") << "" << false << "";
    // PCSC must be the whole setting or be followed by a colon; PCSCX is not a PC/SC setting.
    QTest::newRow("not PC/SC") << "PCSCX" << false << "";
}

void TestPcscReader::readerSetting()
{
    QFETCH(QString, setting);
    QFETCH(bool, pcsc);
    QFETCH(QString, readerName);
    const auto name = pcscReaderName(setting);
    QCOMPARE(name.has_value(), pcsc);
    QCOMPARE(name.value_or(QString()), readerName);
    QTemporaryDir home;
    // makeCardDevice gives a PcscReader for exactly the settings pcscReaderName accepts.
    const auto device = makeCardDevice(setting, home.path());
    QCOMPARE(dynamic_cast<PcscReader *>(device.get()) != nullptr, pcsc);
}

void TestPcscReader::cardAnswerToReset_data()
{
    QTest::addColumn<QByteArray>("atr");
    QTest::addColumn<bool>("sle4442");
    QTest::newRow("as ACS readers report it") << QByteArray::fromHex("3B04A2131091") << true;
    // The chip's four bytes are accepted alone or after the reader's leading bytes; one differing
    // byte or an empty answer is refused.
    QTest::newRow("the chip's four bytes") << QByteArray::fromHex("A2131091") << true;
    QTest::newRow("SLE4428") << QByteArray::fromHex("3B0492231091") << false;
    QTest::newRow("processor card") << QByteArray::fromHex("3B8F8001804F0CA000000306030001000000006A") << false;
    QTest::newRow("one byte off") << QByteArray::fromHex("3B04A2131092") << false;
    QTest::newRow("none") << QByteArray() << false;
}

void TestPcscReader::cardAnswerToReset()
{
    QFETCH(QByteArray, atr);
    QFETCH(bool, sle4442);
    QCOMPARE(PcscReader::isSle4442Atr(atr), sle4442);
}

void TestPcscReader::portsAndNamedReaders_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("slot");   // -1: the port does not open
    // Ports 0 to 3 and the USB port 100 open the first reader; 4 and -1 do not open.
    QTest::newRow("USB, first reader") << "PCSC" << 100 << 0;
    QTest::newRow("COM1") << "PCSC" << 0 << 0;
    QTest::newRow("COM4") << "PCSC" << 3 << 0;
    QTest::newRow("port 4") << "PCSC" << 4 << -1;
    QTest::newRow("port -1") << "PCSC" << -1 << -1;
    QTest::newRow("second reader by name") << "PCSC:Virtual PCD 00 01" << 100 << 1;
    // virtual pcd is the start of both virtual reader names, so the first one is chosen.
    QTest::newRow("start of a name") << "PCSC:virtual pcd" << 100 << 0;
    QTest::newRow("reader not connected") << "PCSC:ACS ACR38U" << 100 << -1;
}

void TestPcscReader::portsAndNamedReaders()
{
    QFETCH(QString, setting);
    QFETCH(int, port);
    QFETCH(int, slot);
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    auto device = makeCardDevice(setting, v.home.path());
    auto *reader = dynamic_cast<PcscReader *>(device.get());
    QVERIFY(reader);

    const qint32 handle = reader->IC_InitComm(port);
    QCOMPARE(handle >= 0, slot >= 0);
    QVERIFY(reader->IC_Status(handle + 1) < 0);   // only the handle handed out answers
    if (slot < 0) {
        QVERIFY(reader->IC_Status(handle) < 0);
        QCOMPARE(reader->readerName(), QString());
        return;
    }
    QCOMPARE(reader->readerName(), v.daemon.readerName(slot));
    // With the reader open but empty, status is NoCardStatus; 0 means a card is present.
    QCOMPARE(reader->IC_Status(handle), qint16(CardDevice::NoCardStatus));
    // The card goes into the first reader: only a device on that reader sees it.
    QVERIFY(v.put());
    // The card goes only into slot 0, so a device bound to slot 1 keeps reporting no card.
    QCOMPARE(reader->IC_Status(handle), slot == 0 ? qint16(0) : qint16(CardDevice::NoCardStatus));
}

void TestPcscReader::noServiceNoReader()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    // With pcscd stopped, opening fails, any handle is refused and no reader is listed.
    v.daemon.stop();
    PcscReader reader;
    QVERIFY(reader.IC_InitComm(CardDevice::UsbPort) < 0);
    QVERIFY(reader.IC_Status(1) < 0);
    QVERIFY(PcscReader::availableReaders().isEmpty());
}

void TestPcscReader::statusFollowsTheCard()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    // Status follows each put and pull, including a card put back after being pulled.
    QCOMPARE(v.reader.IC_Status(v.handle), qint16(CardDevice::NoCardStatus));
    QVERIFY(v.put());
    QCOMPARE(v.reader.IC_Status(v.handle), qint16(0));
    QVERIFY(v.pull());
    QCOMPARE(v.reader.IC_Status(v.handle), qint16(CardDevice::NoCardStatus));
    QVERIFY(v.put());
    QCOMPARE(v.reader.IC_Status(v.handle), qint16(0));
}

void TestPcscReader::cardTypeFromTheAnswerToReset()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    // Before a card is present, type selection reports NoCard rather than a type mismatch.
    QCOMPARE(v.reader.IC_InitType(v.handle, CardDevice::Sle4442Type), qint16(PcscReader::NoCard));
    QVERIFY(v.put());
    QCOMPARE(v.reader.IC_InitType(v.handle, CardDevice::Sle4442Type), qint16(0));
    // 17 is not a type this reader handles, so it is refused even though an SLE4442 is present.
    QCOMPARE(v.reader.IC_InitType(v.handle, 17), qint16(PcscReader::WrongCardType));
    QCOMPARE(v.reader.IC_Down(v.handle), qint16(0));

    QVERIFY(v.pull());
    // A SLE4428 card counts as present, but type selection and reads refuse it, and the read
    // leaves the caller's buffer untouched.
    QVERIFY(v.put(QStringLiteral("c2"), SimulatedCard::Chip::Sle4428));
    QCOMPARE(v.reader.IC_Status(v.handle), qint16(0));   // a card is there, but not ours
    QCOMPARE(v.reader.IC_InitType(v.handle, CardDevice::Sle4442Type), qint16(PcscReader::WrongCardType));
    QByteArray bytes("untouched");
    QCOMPARE(v.reader.IC_Read(v.handle, 32, 6, &bytes), qint16(PcscReader::WrongCardType));
    QCOMPARE(bytes, QByteArray("untouched"));
}

void TestPcscReader::codeTriesAndTheLock()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    QVERIFY(v.put());
    // A fresh card has 3 tries; a wrong code costs one, reading the counter costs none, and the
    // right code restores 3.
    QCOMPARE(v.reader.IC_ReadCount_4442(v.handle), qint16(3));
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, QStringLiteral("000000")), qint16(PcscReader::PscRefused));
    QCOMPARE(v.reader.IC_ReadCount_4442(v.handle), qint16(2));
    QCOMPARE(v.reader.IC_ReadCount_4442(v.handle), qint16(2));   // reading costs no try
    QCOMPARE(v.stored().triesLeft(), 2);
    // The code is accepted in lower-case hex as well.
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, QStringLiteral("2b2b2b")), qint16(0));
    QCOMPARE(v.reader.IC_ReadCount_4442(v.handle), qint16(3));
    // A malformed code never reaches the card.
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, QStringLiteral("2B2B2")), qint16(PcscReader::BadPscText));
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, QStringLiteral("2B2B2G")), qint16(PcscReader::BadPscText));
    // Tries are still 3, proving the malformed codes were rejected before reaching the card.
    QCOMPARE(v.stored().triesLeft(), 3);

    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, QStringLiteral("111111")), qint16(PcscReader::PscRefused));
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, QStringLiteral("111111")), qint16(PcscReader::PscRefused));
    // From 3 tries, the third wrong code in a row returns CardLocked instead of PscRefused and
    // leaves 0.
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, QStringLiteral("111111")), qint16(PcscReader::CardLocked));
    QCOMPARE(v.reader.IC_ReadCount_4442(v.handle), qint16(0));
    QVERIFY(v.stored().locked());
    // Locked for good: even the right code is refused, and nothing can be written.
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, Blank), qint16(PcscReader::CardLocked));
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("A1")), qint16(PcscReader::PscNotVerified));
    // Memory still equals a freshly made blank card, so the refused write changed nothing.
    QCOMPARE(v.stored().memory(), SimulatedCard::blank(*psc::toBytes(Blank)).memory());
}

void TestPcscReader::writesNeedTheCodeAndAreReadBack()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    QVERIFY(v.put());
    // Snapshot to show the unverified write below leaves memory unchanged.
    const QByteArray blank = v.stored().memory();
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("A12345")), qint16(PcscReader::PscNotVerified));
    QCOMPARE(v.stored().memory(), blank);

    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, Blank), qint16(0));
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("A12345")), qint16(0));
    QCOMPARE(v.stored().read(32, 6), QByteArray("A12345"));
    // A float takes four bytes at the given address, in layout::encodeFloat's encoding.
    QCOMPARE(v.reader.IC_Write_Float(v.handle, 48, 123.45f), qint16(0));
    QCOMPARE(v.stored().read(48, 4), layout::encodeFloat(123.45f));
    float value = 0;
    QCOMPARE(v.reader.IC_Read_Float(v.handle, 48, &value), qint16(0));
    QCOMPARE(value, 123.45f);

    // The answer-to-reset bytes are write-protected: the card keeps them and says nothing,
    // the read-back tells.
    QCOMPARE(v.reader.IC_Write(v.handle, 2, QByteArray("\x00\x00", 2)), qint16(PcscReader::ProtectedByte));
    QCOMPARE(v.stored().read(0, 4), SimulatedCard::answerToReset());
    // 250 plus 7 bytes reaches 257, past the 256-byte memory, so the write is refused before any
    // byte is sent.
    QCOMPARE(v.reader.IC_Write(v.handle, 250, QByteArray(7, 'x')), qint16(PcscReader::BadAddress));
    // An empty write counts as success.
    QCOMPARE(v.reader.IC_Write(v.handle, 40, QByteArray()), qint16(0));
    QByteArray bytes("untouched");
    // 255 plus 2 also ends past the memory; the buffer keeps its old contents.
    QCOMPARE(v.reader.IC_Read(v.handle, 255, 2, &bytes), qint16(PcscReader::BadAddress));
    QCOMPARE(bytes, QByteArray("untouched"));
    // Addresses and lengths near the largest int neither wrap round nor reach the card.
    constexpr int Max = std::numeric_limits<int>::max();
    // Max - 2 plus 10 would overflow int; the check must refuse it rather than let the sum wrap to
    // a small address.
    QCOMPARE(v.reader.IC_Read(v.handle, Max - 2, 10, &bytes), qint16(PcscReader::BadAddress));
    QCOMPARE(v.reader.IC_Read(v.handle, 10, Max, &bytes), qint16(PcscReader::BadAddress));
    QCOMPARE(v.reader.IC_Write(v.handle, Max - 1, QByteArray("xy")), qint16(PcscReader::BadAddress));
    QCOMPARE(v.reader.IC_Write_Float(v.handle, Max - 1, 1.0f), qint16(PcscReader::BadAddress));
    QCOMPARE(v.reader.IC_Read_Float(v.handle, Max - 1, &value), qint16(PcscReader::BadAddress));
    QCOMPARE(bytes, QByteArray("untouched"));
    // The whole memory takes two read commands.
    QCOMPARE(v.reader.IC_Read(v.handle, 0, 256, &bytes), qint16(0));
    // Reading all 256 bytes matches the store's memory exactly.
    QCOMPARE(bytes, v.stored().memory());
}

void TestPcscReader::downEndsTheVerifiedAccess()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    QVERIFY(v.put());
    QCOMPARE(v.reader.IC_InitType(v.handle, CardDevice::Sle4442Type), qint16(0));
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, Blank), qint16(0));
    // IC_Down ends the verified access, so the write and the code change that follow are refused
    // as unverified.
    QCOMPARE(v.reader.IC_Down(v.handle), qint16(0));
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("B1")), qint16(PcscReader::PscNotVerified));
    QCOMPARE(v.reader.IC_ChangePass_4442hex(v.handle, System), qint16(PcscReader::PscNotVerified));
    // A handle that was never handed out reports NotAnswering.
    QCOMPARE(v.reader.IC_Down(v.handle + 1), qint16(PcscReader::NotAnswering));
    // Bytes 32 and 33 still hold the blank card's 0xFF, so the refused write left no trace.
    QCOMPARE(v.stored().read(32, 2), QByteArray("\xFF\xFF"));
}

void TestPcscReader::codeChange()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    QVERIFY(v.put());
    // Changing the code needs a verified access first.
    QCOMPARE(v.reader.IC_ChangePass_4442hex(v.handle, System), qint16(PcscReader::PscNotVerified));
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, Blank), qint16(0));
    // A five-digit new code is rejected before reaching the card.
    QCOMPARE(v.reader.IC_ChangePass_4442hex(v.handle, QStringLiteral("7C5E1")), qint16(PcscReader::BadPscText));
    QCOMPARE(v.reader.IC_ChangePass_4442hex(v.handle, System), qint16(0));
    // Still verified with the new code: writes go on.
    QCOMPARE(v.reader.IC_Write(v.handle, 47, QByteArray("1")), qint16(0));
    QCOMPARE(v.reader.IC_Down(v.handle), qint16(0));

    // After IC_Down the old code is refused (costing a try) and the new one accepted, which puts
    // the tries back to 3.
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, Blank), qint16(PcscReader::PscRefused));
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, System), qint16(0));
    QCOMPARE(psc::toText(v.stored().psc()), System);
    QCOMPARE(v.stored().triesLeft(), 3);
}

void TestPcscReader::statusWordsAreChecked_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<quint16>("status");
    QTest::addColumn<qint16>("result");
    // Each row makes the virtual card answer one command with the given status word; anything the
    // reader does not expect becomes UnexpectedStatus, except the two rows that map to a specific
    // result.
    const qint16 unexpected = PcscReader::UnexpectedStatus;
    QTest::newRow("read: error") << "read" << quint16(0x6F00) << unexpected;
    // A success status alone is not enough for a read: without the data bytes it still counts as
    // unexpected.
    QTest::newRow("read: success without the data") << "read" << quint16(0x9000) << unexpected;
    QTest::newRow("float read: warning") << "read float" << quint16(0x6281) << unexpected;
    QTest::newRow("write: memory failure") << "write" << quint16(0x6581) << unexpected;
    QTest::newRow("float write: wrong length") << "write float" << quint16(0x6700) << unexpected;
    QTest::newRow("error counter: not supported") << "read count" << quint16(0x6A81) << unexpected;
    QTest::newRow("code: error") << "check code" << quint16(0x6300) << unexpected;
    QTest::newRow("code: security status") << "check code" << quint16(0x6982) << unexpected;
    QTest::newRow("code: a try used up") << "check code" << quint16(0x9006) << qint16(PcscReader::PscRefused);
    QTest::newRow("code change: error") << "change code" << quint16(0x6F00) << unexpected;
    QTest::newRow("card type refused") << "select type" << quint16(0x6A81) << qint16(PcscReader::WrongCardType);
}

void TestPcscReader::statusWordsAreChecked()
{
    QFETCH(QString, operation);
    QFETCH(quint16, status);
    QFETCH(qint16, result);
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    QVERIFY(v.put());
    CardDevice &reader = v.reader;
    const qint32 h = v.handle;
    QCOMPARE(reader.IC_InitType(h, CardDevice::Sle4442Type), qint16(0));
    // Writes and the code change are verified first, or they would stop at PscNotVerified before
    // reaching the card.
    const bool needsCode = operation.startsWith(QLatin1String("write")) || operation == QLatin1String("change code");
    if (needsCode)
        QCOMPARE(reader.IC_CheckPass_4442hex(h, Blank), qint16(0));
    if (operation == QLatin1String("select type"))
        QCOMPARE(reader.IC_Down(h), qint16(0));   // the next access selects the type anew
    // Snapshot to show the failed command changed no memory.
    const QByteArray before = v.stored().memory();

    QByteArray bytes("untouched");
    float value = -1;
    auto run = [&]() -> qint16 {
        if (operation == QLatin1String("read"))
            return reader.IC_Read(h, 32, 6, &bytes);
        if (operation == QLatin1String("read float"))
            return reader.IC_Read_Float(h, 48, &value);
        if (operation == QLatin1String("write"))
            return reader.IC_Write(h, 32, QByteArray("A12345"));
        if (operation == QLatin1String("write float"))
            return reader.IC_Write_Float(h, 48, 100);
        if (operation == QLatin1String("read count"))
            return reader.IC_ReadCount_4442(h);
        if (operation == QLatin1String("check code"))
            return reader.IC_CheckPass_4442hex(h, Blank);
        if (operation == QLatin1String("change code"))
            return reader.IC_ChangePass_4442hex(h, System);
        return reader.IC_InitType(h, CardDevice::Sle4442Type);
    };
    // Only the next answer is forced; the retry below gets the card's real answers.
    QCOMPARE(v.card->answerNextWith(status), QString());
    QCOMPARE(run(), result);
    // Nothing read in a failed call is handed out, and a refused command changed nothing.
    QCOMPARE(bytes, QByteArray("untouched"));
    QCOMPARE(value, -1.0f);
    QCOMPARE(v.stored().memory(), before);
    QCOMPARE(psc::toText(v.stored().psc()), Blank);
    // A failed code check must leave the access unverified.
    if (operation == QLatin1String("check code"))
        QCOMPARE(reader.IC_Write(h, 32, QByteArray("A1")), qint16(PcscReader::PscNotVerified));

    // The card itself is fine: the same call goes through once the answers are right again.
    if (operation == QLatin1String("select type") || operation == QLatin1String("check code"))
        QCOMPARE(reader.IC_InitType(h, CardDevice::Sle4442Type), qint16(0));
    const qint16 again = run();
    // Read count returns the tries left, still 3 here; every other operation returns 0.
    QCOMPARE(again, operation == QLatin1String("read count") ? qint16(3) : qint16(0));
}

void TestPcscReader::cardPulledOrSwappedMidAccess()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    QVERIFY(v.put());
    QCOMPARE(v.reader.IC_InitType(v.handle, CardDevice::Sle4442Type), qint16(0));
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, Blank), qint16(0));

    // Pulled out: the call fails, and so does the next while the reader is empty.
    QVERIFY(v.pull());
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("A1")), qint16(PcscReader::NoCard));
    QByteArray bytes("untouched");
    // The read fails the same way and leaves the buffer untouched.
    QCOMPARE(v.reader.IC_Read(v.handle, 32, 2, &bytes), qint16(PcscReader::NoCard));
    QCOMPARE(bytes, QByteArray("untouched"));

    // Put back, it is a new access: the code must be presented again.
    QVERIFY(v.put());
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("A1")), qint16(PcscReader::PscNotVerified));
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, Blank), qint16(0));
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("A1")), qint16(0));

    // Another card slipped in between two calls is never written with the first card's access.
    QVERIFY(v.pull());
    QVERIFY(v.put(QStringLiteral("c2")));
    // The first call after the swap reports NoCard, ending the old access; the second finds c2 but
    // unverified.
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("B2")), qint16(PcscReader::NoCard));
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("B2")), qint16(PcscReader::PscNotVerified));
    QCOMPARE(v.stored(QStringLiteral("c2")).read(32, 2), QByteArray("\xFF\xFF"));
    // c2 keeps its blank bytes while c1 still holds the A1 written before the swap.
    QCOMPARE(v.stored().read(32, 2), QByteArray("A1"));
}

void TestPcscReader::readerVanishesAndComesBack()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    QVERIFY(v.put());
    QCOMPARE(v.reader.IC_CheckPass_4442hex(v.handle, Blank), qint16(0));

    // With the daemon stopped, reads, writes and status all report NotAnswering and the buffer
    // stays untouched.
    v.daemon.stop();
    QByteArray bytes("untouched");
    QCOMPARE(v.reader.IC_Read(v.handle, 32, 6, &bytes), qint16(PcscReader::NotAnswering));
    QCOMPARE(bytes, QByteArray("untouched"));
    QCOMPARE(v.reader.IC_Write(v.handle, 32, QByteArray("A1")), qint16(PcscReader::NotAnswering));
    QCOMPARE(v.reader.IC_Status(v.handle), qint16(PcscReader::NotAnswering));

    // The service comes back (with the reader of the same name): the next check finds it.
    QCOMPARE(v.daemon.start(), QString());
    // The card process must be reattached because it served the stopped daemon.
    v.attachCard();
    // The same handle works again without reopening the port.
    QCOMPARE(v.reader.IC_Status(v.handle), qint16(CardDevice::NoCardStatus));
    QVERIFY(v.put());
    QCOMPARE(v.reader.IC_Status(v.handle), qint16(0));
    QCOMPARE(v.reader.IC_InitType(v.handle, CardDevice::Sle4442Type), qint16(0));
    QCOMPARE(v.reader.IC_Read(v.handle, 0, 4, &bytes), qint16(0));
    QCOMPARE(bytes, SimulatedCard::answerToReset());
}

void TestPcscReader::cardsHoldTheSameBytesAsOnTheSimulatedReader()
{
    // The same card life on both readers: sale, two payments, a top-up.
    auto cardLife = [](CardTestRig::Reader kind) -> std::optional<SimulatedCard> {
        TestEnvironment env;
        CardTestRig rig(env, kind);
        CardIssue issue{QStringLiteral("K0815"), yuan(300), yuan(280), 30, Blank};
        // Any failed step or any prompt makes the lambda return nullopt, which the QVERIFYs below
        // catch.
        if (!rig.insertIssuedCard(QStringLiteral("c1"), issue) || !rig.layer().paycard(QStringLiteral("K0815"), yuan(250.5), yuan(49.5), 35)
            || !rig.layer().paycard(QStringLiteral("K0815"), yuan(212.25), yuan(38.25), 12) || !rig.layer().topupcard(QStringLiteral("K0815"), yuan(100.1))
            || !env.prompter.texts().isEmpty())
            return std::nullopt;
        return rig.card(QStringLiteral("c1"));
    };
    const auto simulated = cardLife(CardTestRig::Reader::Simulated);
    const auto pcsc = cardLife(CardTestRig::Reader::Pcsc);
    QVERIFY(simulated);
    QVERIFY(pcsc);
    // Hex comparison shows a readable difference if the bytes disagree.
    QCOMPARE(pcsc->memory().toHex(), simulated->memory().toHex());
    QCOMPARE(pcsc->psc(), simulated->psc());
    QCOMPARE(pcsc->errorCounter(), simulated->errorCounter());
    const layout::CardContents c = layout::decode(pcsc->memory());
    QCOMPARE(c.number, QStringLiteral("K0815"));
    // 312.35 is the 212.25 left after the second payment plus the 100.1 top-up; 87.75 is the two
    // payments 49.5 and 38.25.
    QCOMPARE(c.balance, 312.35f);
    QCOMPARE(c.payments, 2.0f);
    QCOMPARE(c.spending, 87.75f);
}

void TestPcscReader::operatorMessagesForAMissingOrVanishedReader()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    TestEnvironment env;
    ConfigurationSettings &config = env.context().configuration();
    config.cardType = QStringLiteral("IC");
    config.cardComm = QStringLiteral("USB");

    // A reader named in the configuration that is not connected.
    config.reader = QStringLiteral("PCSC:ACS ACR38U");
    // The device is built from the same setting the configuration holds, as the application would.
    CardLayer missing(env.context(), makeCardDevice(config.reader, env.home()));
    QVERIFY(!missing.opencardport());
    QVERIFY(!missing.checkcard());
    // One prompt from opencardport and one from checkcard, in that order.
    QCOMPARE(env.prompter.texts(), (QStringList{QStringLiteral("初始化端口出错！"), QStringLiteral("IC卡读写器联接错误！")}));

    // The first reader, found at start-up, then gone with the service.
    env.prompter.clear();
    config.reader = QStringLiteral("PCSC");
    CardLayer layer(env.context(), makeCardDevice(config.reader, env.home()));
    QVERIFY(layer.opencardport());
    // With the port open but no card inserted, checkcard fails and prompts.
    QVERIFY(!layer.checkcard());
    QVERIFY(v.put());
    QVERIFY(layer.checkcard());
    // The access is ended before the service stops, so the next checkcard must find the reader
    // itself gone.
    layer.endAccess();
    v.daemon.stop();
    QVERIFY(!layer.checkcard());
    // Only two prompts in all: the missing card, then the lost reader.
    QCOMPARE(env.prompter.texts(),
             (QStringList{QStringLiteral("没有检测到IC卡，请插卡卡！"), QStringLiteral("IC卡读写器联接错误！")}));
}

void TestPcscReader::virtualCardFollowsTheCardStore()
{
    VirtualReader v;
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    // kirn-vicc on the second reader, following the store's reader slot as kirn-card sets it.
    QProcess follower;
    follower.start(VirtualCardProcess::program(), {QStringLiteral("--home"), v.home.path(), QStringLiteral("--port"),
                                                   QString::number(v.daemon.slotPort(1)), QStringLiteral("--follow")});
    QVERIFY(follower.waitForStarted());
    // A PcscReader constructed with a name binds to that reader instead of the first.
    PcscReader second(v.daemon.readerName(1));
    const qint32 handle = second.IC_InitComm(CardDevice::UsbPort);
    QVERIFY(handle >= 0);

    QString error;
    // Cards are inserted through the store rather than the card process; the follower sees the
    // change and pcscd reports the slot.
    QVERIFY(v.store.create(QStringLiteral("c9"), SimulatedCard::blank(*psc::toBytes(Blank)), &error));
    QVERIFY(v.store.insert(QStringLiteral("c9"), &error));
    QVERIFY(v.daemon.waitForCard(1, true));
    QCOMPARE(second.IC_CheckPass_4442hex(handle, Blank), qint16(0));
    QCOMPARE(second.IC_Write(handle, 32, QByteArray("C9")), qint16(0));
    QCOMPARE(second.IC_Down(handle), qint16(0));
    QCOMPARE(v.stored(QStringLiteral("c9")).read(32, 2), QByteArray("C9"));

    // Removing through the store empties the second reader.
    QVERIFY(v.store.remove());
    QVERIFY(v.daemon.waitForCard(1, false));
    QCOMPARE(second.IC_Status(handle), qint16(CardDevice::NoCardStatus));
    // Put back: the card is there again.
    QVERIFY(v.store.insert(QStringLiteral("c9"), &error));
    QVERIFY(v.daemon.waitForCard(1, true));
    QCOMPARE(second.IC_Status(handle), qint16(0));

    // Writing quit to standard input ends the follower, and the wait is limited to five seconds.
    follower.write("quit\n");
    QVERIFY(follower.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestPcscReader)
#include "tst_pcscreader.moc"
