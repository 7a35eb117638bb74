/*
 * Tests a simulated reader for memory cards with a three-try security code, driving it through the
 * same IC_ calls a real reader library exposes and checking the results in the card files it keeps
 * under a temporary home folder. A small Bench fixture creates one blank card, puts it into the
 * reader's single slot and opens the USB port, and most tests start from that state. The tests
 * cover code verification and its try counter, the locking of a card, write-once protection of the
 * low bytes, float encoding, bounds checks, injected faults, and card state that persists across
 * reader instances.
 */
#include "cardlayer/CardLayout.h"
#include "cardlayer/SimulatedReader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace kirn::cards;

namespace {

// Security code of every blank card made here; psc::toBytes turns the hex text into the bytes that
// SimulatedCard::blank expects.
const QString Code = QStringLiteral("2B2B2B");

// A home folder with one blank card in an opened simulated reader.
struct Bench
{
    // Order matters: the card file must exist before it can be inserted, and the port is opened
    // last, so handle refers to a reader that already holds c1; the error texts are not checked
    // here.
    Bench()
        : reader(home.path())
    {
        QString error;
        reader.store().create(QStringLiteral("c1"), SimulatedCard::blank(*psc::toBytes(Code)), &error);
        reader.store().insert(QStringLiteral("c1"), &error);
        handle = reader.IC_InitComm(CardDevice::UsbPort);
    }
    // Loads a fresh copy from the store on each call, so assertions see what the reader saved
    // rather than a copy taken earlier.
    SimulatedCard card() const { return *reader.store().load(QStringLiteral("c1")); }
    // Declared before reader so it is constructed first; the reader's constructor takes
    // home.path().
    QTemporaryDir home;
    SimulatedReader reader;
    qint32 handle = -1;
};

} // namespace

class TestSimulatedReader : public QObject
{
    Q_OBJECT

private slots:
    void portsAndHandles_data();
    void portsAndHandles();
    void wrongCodeCostsATryRightCodeRestores();
    void lockedCardStaysReadOnly();
    void writesNeedAVerifiedCode();
    void verificationEndsWithTheAccess();
    void codeChangeNeedsVerification();
    void protectedBytesAreWriteOnce();
    void floatsAreLittleEndianSingles_data();
    void floatsAreLittleEndianSingles();
    void cardKeepsItsDataBetweenRuns();
    void readerHoldsOneCard();
    void injectedFaults();
    void addressesStayInsideTheMemory();
    void handEditedCardFilesRefused_data();
    void handEditedCardFilesRefused();
    void insertionCounterNeverOverflows();
};

// Only 100 (USB) and 0 to 3 (COM1 to COM4) open; 4, -1 and 99 must give a negative handle.
void TestSimulatedReader::portsAndHandles_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("opens");
    QTest::newRow("USB") << 100 << true;
    QTest::newRow("COM1") << 0 << true;
    QTest::newRow("COM4") << 3 << true;
    QTest::newRow("4") << 4 << false;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("99") << 99 << false;
}

void TestSimulatedReader::portsAndHandles()
{
    QFETCH(int, port);
    QFETCH(bool, opens);
    QTemporaryDir home;
    SimulatedReader reader(home.path());
    const qint32 handle = reader.IC_InitComm(port);
    QCOMPARE(handle >= 0, opens);
    // Without a valid handle the reader does not answer.
    QVERIFY(reader.IC_Status(handle + (opens ? 1 : 0)) < 0);
    if (opens)
        QCOMPARE(reader.IC_Status(handle), qint16(1));   // open, but no card
}

void TestSimulatedReader::wrongCodeCostsATryRightCodeRestores()
{
    Bench b;
    // A full error counter of 7 goes with three tries, as the read count on the next line shows.
    QCOMPARE(b.card().errorCounter(), quint8(7));
    QCOMPARE(b.reader.IC_ReadCount_4442(b.handle), qint16(3));
    QVERIFY(b.reader.IC_CheckPass_4442hex(b.handle, QStringLiteral("000000")) != 0);
    QCOMPARE(b.card().triesLeft(), 2);
    QVERIFY(b.reader.IC_CheckPass_4442hex(b.handle, QStringLiteral("000001")) != 0);
    QCOMPARE(b.card().triesLeft(), 1);
    // Reading the counter tells the tries left and costs none.
    QCOMPARE(b.reader.IC_ReadCount_4442(b.handle), qint16(1));
    QCOMPARE(b.reader.IC_ReadCount_4442(b.handle), qint16(1));
    // The code is accepted in lower case, and a correct code refills the counter to 7, so the two
    // lost tries come back.
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, QStringLiteral("2b2b2b")), qint16(0));
    QCOMPARE(b.card().errorCounter(), quint8(7));
    // A malformed code is refused by the library before it reaches the card.
    QVERIFY(b.reader.IC_CheckPass_4442hex(b.handle, QStringLiteral("2B2B2")) != 0);
    QVERIFY(b.reader.IC_CheckPass_4442hex(b.handle, QStringLiteral("2B2B2G")) != 0);
    QCOMPARE(b.card().triesLeft(), 3);
}

void TestSimulatedReader::lockedCardStaysReadOnly()
{
    Bench b;
    for (int i = 0; i < 3; ++i)
        QVERIFY(b.reader.IC_CheckPass_4442hex(b.handle, QStringLiteral("FFFFFF")) != 0);
    // Three wrong codes from the full counter lock the card, and the read count then reports zero
    // tries.
    QVERIFY(b.card().locked());
    QCOMPARE(b.reader.IC_ReadCount_4442(b.handle), qint16(0));
    QVERIFY(b.reader.IC_CheckPass_4442hex(b.handle, Code) != 0);
    // Once the card is locked, the right code, a write and a code change are all refused, while
    // reading still works.
    QVERIFY(b.reader.IC_Write(b.handle, 32, QByteArray("123")) != 0);
    QVERIFY(b.reader.IC_ChangePass_4442hex(b.handle, Code) != 0);
    QByteArray atr;
    QCOMPARE(b.reader.IC_Read(b.handle, 0, 4, &atr), qint16(0));
    QCOMPARE(atr, SimulatedCard::answerToReset());

    // Still locked in the next run of the program.
    SimulatedReader next(b.home.path());
    const qint32 handle = next.IC_InitComm(CardDevice::UsbPort);
    QVERIFY(next.IC_CheckPass_4442hex(handle, Code) != 0);
    QCOMPARE(b.card().memory(), SimulatedCard::blank(*psc::toBytes(Code)).memory());
}

void TestSimulatedReader::writesNeedAVerifiedCode()
{
    Bench b;
    QCOMPARE(b.reader.IC_Write(b.handle, 32, QByteArray("AB")), qint16(SimulatedReader::PscNotVerified));
    QCOMPARE(b.reader.IC_Write_Float(b.handle, 48, 1.0f), qint16(SimulatedReader::PscNotVerified));
    // A wrong code gives no write access: the write fails and the blank 0xFF bytes stay.
    QVERIFY(b.reader.IC_CheckPass_4442hex(b.handle, QStringLiteral("123456")) != 0);
    QVERIFY(b.reader.IC_Write(b.handle, 32, QByteArray("AB")) != 0);
    QCOMPARE(b.card().read(32, 2), QByteArray("\xFF\xFF"));

    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, Code), qint16(0));
    QCOMPARE(b.reader.IC_Write(b.handle, 32, QByteArray("AB")), qint16(0));
    QCOMPARE(b.card().read(32, 2), QByteArray("AB"));
    QByteArray read;
    QCOMPARE(b.reader.IC_Read(b.handle, 32, 3, &read), qint16(0));
    // Three bytes are read from 32: the two written plus the untouched 0xFF at 34.
    QCOMPARE(read, QByteArray("AB\xFF"));
}

void TestSimulatedReader::verificationEndsWithTheAccess()
{
    Bench b;
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, Code), qint16(0));
    // Powering the card down ends the access and drops verification, so the next write is refused.
    QCOMPARE(b.reader.IC_Down(b.handle), qint16(0));
    QVERIFY(b.reader.IC_Write(b.handle, 32, QByteArray("A")) != 0);

    // Taking the card out and putting it back (as the card tool does) is a new access too.
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, Code), qint16(0));
    QString error;
    // With the slot empty, status is 1 and writes fail. After reinsertion, status is 0, but the
    // earlier verification is gone, so byte 32 is still 0xFF.
    QVERIFY(b.reader.store().remove());
    QCOMPARE(b.reader.IC_Status(b.handle), qint16(1));
    QVERIFY(b.reader.IC_Write(b.handle, 32, QByteArray("A")) != 0);
    QVERIFY(b.reader.store().insert(QStringLiteral("c1"), &error));
    QCOMPARE(b.reader.IC_Status(b.handle), qint16(0));
    QVERIFY(b.reader.IC_Write(b.handle, 32, QByteArray("A")) != 0);
    QCOMPARE(b.card().read(32, 1), QByteArray("\xFF"));
}

void TestSimulatedReader::codeChangeNeedsVerification()
{
    Bench b;
    QVERIFY(b.reader.IC_ChangePass_4442hex(b.handle, QStringLiteral("7C5E19")) != 0);
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, Code), qint16(0));
    // Even after verification, a new code with a non-hex digit is refused.
    QVERIFY(b.reader.IC_ChangePass_4442hex(b.handle, QStringLiteral("7C5E1X")) != 0);
    QCOMPARE(b.reader.IC_ChangePass_4442hex(b.handle, QStringLiteral("7C5E19")), qint16(0));
    // After power-down the old code fails and costs a try; the new code then succeeds and refills
    // the tries to 3.
    b.reader.IC_Down(b.handle);
    QVERIFY(b.reader.IC_CheckPass_4442hex(b.handle, Code) != 0);
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, QStringLiteral("7C5E19")), qint16(0));
    QCOMPARE(b.card().triesLeft(), 3);
}

void TestSimulatedReader::protectedBytesAreWriteOnce()
{
    Bench b;
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, Code), qint16(0));
    // The answer-to-reset is protected from the factory; the rest of the first 32 is not yet.
    QCOMPARE(b.reader.IC_Write(b.handle, 2, QByteArray("\x00\x00\x00", 3)), qint16(SimulatedReader::ProtectedByte));
    QCOMPARE(b.card().read(0, 4), SimulatedCard::answerToReset());
    QCOMPARE(b.reader.IC_Write(b.handle, 20, QByteArray("xy")), qint16(0));

    SimulatedCard card = b.card();
    // Card byte 21 holds 'y', not 'z', so the call reports failure, yet byte 20, whose value
    // matched, becomes protected.
    QVERIFY(!card.protect(20, QByteArray("xz")));   // only the matching byte is protected
    QVERIFY(card.isProtected(20));
    QVERIFY(!card.isProtected(21));
    // A protected byte refuses a different value but accepts a rewrite of its current value.
    QVERIFY(!card.update(20, QByteArray("a")));
    QVERIFY(card.update(21, QByteArray("b")));
    QVERIFY(card.update(20, QByteArray("x")));      // same value: nothing changes
    QVERIFY(!card.protect(40, QByteArray("\xFF")));  // no protection above byte 31
}

void TestSimulatedReader::floatsAreLittleEndianSingles_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("bytes");
    // Each row gives the expected card bytes in storage order, low byte first.
    QTest::newRow("0") << 0.0f << QByteArray::fromHex("00000000");
    QTest::newRow("1") << 1.0f << QByteArray::fromHex("0000803F");
    QTest::newRow("1.5") << 1.5f << QByteArray::fromHex("0000C03F");
    QTest::newRow("-2") << -2.0f << QByteArray::fromHex("000000C0");
    QTest::newRow("123.45") << 123.45f << QByteArray::fromHex("66E6F642");
}

void TestSimulatedReader::floatsAreLittleEndianSingles()
{
    QFETCH(float, value);
    QFETCH(QByteArray, bytes);
    Bench b;
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, Code), qint16(0));
    QCOMPARE(b.reader.IC_Write_Float(b.handle, 48, value), qint16(0));
    QCOMPARE(b.card().read(48, 4), bytes);
    // Starts at 99, a value no row uses, so a read that leaves the output unset cannot pass.
    float read = 99;
    QCOMPARE(b.reader.IC_Read_Float(b.handle, 48, &read), qint16(0));
    QCOMPARE(read, value);
    QCOMPARE(layout::decodeFloat(bytes), value);
}

void TestSimulatedReader::cardKeepsItsDataBetweenRuns()
{
    Bench b;
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, Code), qint16(0));
    // The six-byte number field is zero-padded; cardNumberFromField drops the padding and returns
    // K1.
    QCOMPARE(b.reader.IC_Write(b.handle, 32, QByteArray("K1\0\0\0\0", 6)), qint16(0));
    QCOMPARE(b.reader.IC_Write_Float(b.handle, 48, 66.5f), qint16(0));

    // A second reader on the same folder opens port 0 and finds the card still inserted, with its
    // data.
    SimulatedReader next(b.home.path());
    const qint32 handle = next.IC_InitComm(0);
    QCOMPARE(next.IC_Status(handle), qint16(0));
    QByteArray number;
    QCOMPARE(next.IC_Read(handle, 32, 6, &number), qint16(0));
    QCOMPARE(layout::cardNumberFromField(number), QStringLiteral("K1"));
    float balance = 0;
    QCOMPARE(next.IC_Read_Float(handle, 48, &balance), qint16(0));
    QCOMPARE(balance, 66.5f);
}

void TestSimulatedReader::readerHoldsOneCard()
{
    Bench b;
    QString error;
    QVERIFY(b.reader.store().create(QStringLiteral("c2"), SimulatedCard::blank(*psc::toBytes(Code)), &error));
    // The single slot already holds c1, so inserting c2 fails, and the error names the card in the
    // slot.
    QVERIFY(!b.reader.store().insert(QStringLiteral("c2"), &error));
    QVERIFY(error.contains(QStringLiteral("c1")));
    QCOMPARE(b.reader.store().slot().card, QStringLiteral("c1"));
    QVERIFY(b.reader.store().remove());
    QVERIFY(b.reader.store().insert(QStringLiteral("c2"), &error));
    QCOMPARE(b.reader.store().slot().card, QStringLiteral("c2"));
    QVERIFY(!b.reader.store().insert(QStringLiteral("nosuch"), &error));
    // A name containing a path step is refused, and so is a name already in use.
    QVERIFY(!b.reader.store().create(QStringLiteral("../x"), SimulatedCard::blank(*psc::toBytes(Code)), &error));
    QVERIFY(!b.reader.store().create(QStringLiteral("c1"), SimulatedCard::blank(*psc::toBytes(Code)), &error));
    QCOMPARE(b.reader.store().names(), (QStringList{"c1", "c2"}));
}

void TestSimulatedReader::injectedFaults()
{
    Bench b;
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, Code), qint16(0));

    // Refusal goes by the write's start address: a float at 48 is refused, while one at 52 is
    // written.
    b.reader.faults().refusedWriteAddresses = {48};
    QCOMPARE(b.reader.IC_Write_Float(b.handle, 48, 1.0f), qint16(SimulatedReader::WriteRefused));
    QCOMPARE(b.reader.IC_Write_Float(b.handle, 52, 1.0f), qint16(0));
    b.reader.faults().refusedWriteAddresses.clear();
    b.reader.faults().writesRefused = true;
    QCOMPARE(b.reader.IC_Write(b.handle, 32, QByteArray("1")), qint16(SimulatedReader::WriteRefused));
    b.reader.faults().writesRefused = false;

    // Two more calls succeed, the status check and the first write; the next write finds the slot
    // emptied.
    b.reader.pullCardOutAfter(2);
    QCOMPARE(b.reader.IC_Status(b.handle), qint16(0));
    QCOMPARE(b.reader.IC_Write(b.handle, 32, QByteArray("1")), qint16(0));
    QVERIFY(b.reader.IC_Write(b.handle, 33, QByteArray("2")) != 0);
    QCOMPARE(b.reader.IC_Status(b.handle), qint16(1));
    QVERIFY(b.reader.store().slot().card.isEmpty());

    // A silent reader answers nothing: even the open handle fails, and so does opening a port
    // again.
    b.reader.faults().readerSilent = true;
    QVERIFY(b.reader.IC_Status(b.handle) < 0);
    QVERIFY(b.reader.IC_InitComm(CardDevice::UsbPort) < 0);
}

void TestSimulatedReader::addressesStayInsideTheMemory()
{
    Bench b;
    QCOMPARE(b.reader.IC_CheckPass_4442hex(b.handle, Code), qint16(0));
    QByteArray read;
    // Memory is 256 bytes: 250 + 10 = 260 is past the end, 252 + 4 = 256 fits exactly, and a float
    // at 253 needs byte 256.
    QCOMPARE(b.reader.IC_Read(b.handle, 250, 10, &read), qint16(SimulatedReader::BadAddress));
    QCOMPARE(b.reader.IC_Read(b.handle, 252, 4, &read), qint16(0));
    QCOMPARE(b.reader.IC_Write_Float(b.handle, 253, 1.0f), qint16(SimulatedReader::BadAddress));
    QCOMPARE(b.reader.IC_Write(b.handle, -1, QByteArray("x")), qint16(SimulatedReader::BadAddress));
    // Addresses and lengths near the largest int neither wrap round nor allocate.
    constexpr int Max = std::numeric_limits<int>::max();
    // Max - 2 + 10 overflows int, so the check must fail rather than wrap round to a small
    // address.
    QCOMPARE(b.reader.IC_Read(b.handle, Max - 2, 10, &read), qint16(SimulatedReader::BadAddress));
    // A length of Max must be refused before any buffer of that size is made.
    QCOMPARE(b.reader.IC_Read(b.handle, 10, Max, &read), qint16(SimulatedReader::BadAddress));
    QCOMPARE(b.reader.IC_Write(b.handle, Max - 1, QByteArray("xy")), qint16(SimulatedReader::BadAddress));
    QCOMPARE(b.reader.IC_Write_Float(b.handle, Max - 1, 1.0f), qint16(SimulatedReader::BadAddress));
    float value = 0;
    QCOMPARE(b.reader.IC_Read_Float(b.handle, Max - 1, &value), qint16(SimulatedReader::BadAddress));
    QVERIFY(!SimulatedCard::inRange(Max, Max));
    QVERIFY(!SimulatedCard::inRange(256, 1));
    // A zero-length range may start at the end, address 256, but one byte there is out of range.
    QVERIFY(SimulatedCard::inRange(256, 0));
    QCOMPARE(b.card().memory().size(), 256);
}

void TestSimulatedReader::handEditedCardFilesRefused_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("memory with a non-hex character") << "memory-g";
    QTest::newRow("memory one digit short") << "memory-short";
    QTest::newRow("protection not hex") << "protection";
    QTest::newRow("counter beyond three bits") << "counter";
    QTest::newRow("unknown chip") << "chip";
}

void TestSimulatedReader::handEditedCardFilesRefused()
{
    QFETCH(QString, edit);
    QJsonObject json = SimulatedCard::blank(*psc::toBytes(Code)).toJson();
    // The unedited JSON must load, so the refusal below comes from the single edit alone.
    QVERIFY(SimulatedCard::fromJson(json));
    QString memory = json.value("memory").toString();
    if (edit == QLatin1String("memory-g"))
        memory.insert(100, u'g');   // the rest would be read shifted by half a byte
    else if (edit == QLatin1String("memory-short"))
        memory.chop(1);
    json["memory"] = memory;
    if (edit == QLatin1String("protection"))
        json["protection"] = QStringLiteral("f-");
    // 8 needs a fourth bit, and the counter holds only three.
    if (edit == QLatin1String("counter"))
        json["errorCounter"] = 8;
    if (edit == QLatin1String("chip"))
        json["chip"] = QStringLiteral("SLE5542");
    QVERIFY(!SimulatedCard::fromJson(json));
}

void TestSimulatedReader::insertionCounterNeverOverflows()
{
    Bench b;
    QVERIFY(b.reader.store().remove());
    // A slot file left with the largest insertion number.
    QFile slot(b.home.filePath(QStringLiteral("cards/reader.json")));
    QVERIFY(slot.open(QIODevice::WriteOnly | QIODevice::Truncate));
    slot.write(QJsonDocument(QJsonObject{{"card", ""}, {"insertion", std::numeric_limits<int>::max()}}).toJson());
    slot.close();
    QCOMPARE(b.reader.store().slot().insertion, std::numeric_limits<int>::max());

    QString error;
    // Inserting must not step the counter past the largest int: the new number has to be
    // non-negative and different from Max.
    QVERIFY(b.reader.store().insert(QStringLiteral("c1"), &error));
    const int insertion = b.reader.store().slot().insertion;
    QVERIFY(insertion >= 0);
    QVERIFY(insertion != std::numeric_limits<int>::max());
    QCOMPARE(b.reader.IC_Status(b.handle), qint16(0));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSimulatedReader)
#include "tst_simulatedreader.moc"
