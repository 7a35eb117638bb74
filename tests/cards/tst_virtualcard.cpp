/*
 * Drives a Sle4442Responder, backed by a SimulatedCardStore in a temporary folder, through
 * scripted byte messages and checks each answer against the script. script_data gives one row per
 * behaviour, with the chip kind and its lines. script makes a fresh card file and responder for
 * each row, so no verification, tries or written byte carries from one row to the next.
 * changesAreStoredAtOnce checks that each command's effect reaches the store as soon as the
 * command returns, and that a card file saved through the store is what the next command reads.
 */
#include "Sle4442Responder.h"
#include "cardlayer/CardDevice.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kirn::cards;
using kirn::cards::vicc::Sle4442Responder;

// The virtual card as vpcd talks to it, message by message. A script line is
// "MESSAGE -> ANSWER" in hexadecimal ("-> -" when no answer is due); "answer SW" makes the
// next command answer with that status word alone.
class TestVirtualCard : public QObject
{
    Q_OBJECT

private slots:
    void script_data();
    void script();
    void changesAreStoredAtOnce();
};

void TestVirtualCard::script_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QStringList>("lines");
    // Most 4442 rows send the select line first. In the second row, reads answer 6985 until it has
    // been sent, and a select with 05 in place of 06 answers 6A81 without setting the type.
    const QString select = QStringLiteral("FFA4000001 06 -> 9000");
    // The present line gives the code that every card in script is made with. 9007 is its answer
    // on a card with no wrong code yet; the countdown row shows the lower answers that follow
    // wrong ones.
    const QString present = QStringLiteral("FF20000003 2B2B2B -> 9007");

    QTest::newRow("answer-to-reset, power and reset answer nothing")
        << "4442" << QStringList{"04 -> 3B04A2131091", "01 -> -", "02 -> -", "00 -> -"};
    QTest::newRow("memory commands need the card type first")
        << "4442" << QStringList{"FFB0000004 -> 6985", "FFA4000001 05 -> 6A81", "FFB0000004 -> 6985", select,
                                 "FFB0000004 -> A2131091 9000"};
    QTest::newRow("power-off forgets the card type")
        << "4442" << QStringList{select, "00 -> -", "FFB0000004 -> 6985"};
    // From 0xFC a 4-byte read ends exactly at 0x100 and is answered. From 0xFD it would pass that
    // end, and 0x0100 starts beyond it, so both answer 6B00.
    QTest::newRow("reads stay inside the memory")
        << "4442" << QStringList{select, "FFB000FC04 -> FFFFFFFF 9000", "FFB000FD04 -> 6B00",
                                 "FFB0010004 -> 6B00"};
    QTest::newRow("security memory hides the code until it is verified")
        << "4442" << QStringList{select, "FFB1000004 -> 07000000 9000", present, "FFB1000004 -> 072B2B2B 9000"};
    // Three wrong codes are answered 9006, 9004 and 9000. Once the card is locked, even the right
    // code answers 9000, the security read is all zeros, and an update at 0x20 leaves FF in place.
    QTest::newRow("wrong codes count down to the lock")
        << "4442" << QStringList{select, "FF20000003 000000 -> 9006", "FFB1000004 -> 06000000 9000",
                                 "FF20000003 000000 -> 9004", "FF20000003 000000 -> 9000",
                                 "FF20000003 2B2B2B -> 9000", "FFB1000004 -> 00000000 9000",
                                 "FFD0002001 12 -> 9000", "FFB0002001 -> FF 9000"};
    QTest::newRow("a right code restores the tries")
        << "4442" << QStringList{select, "FF20000003 000000 -> 9006", present, "FFB1000004 -> 072B2B2B 9000"};
    // The update answers 9000 although nothing is written, so only the read back shows whether a
    // write took place.
    QTest::newRow("updates without the code change nothing")
        << "4442" << QStringList{select, "FFD0002002 1234 -> 9000", "FFB0002002 -> FFFF 9000"};
    QTest::newRow("updates with the code")
        << "4442" << QStringList{select, present, "FFD0002002 1234 -> 9000", "FFB0001F04 -> FF1234FF 9000"};
    // Six zeros written from 0x02 reach bytes 2 to 7. Bytes 2 and 3 keep 10 91 while bytes 4 and 5
    // read 00.
    QTest::newRow("protected bytes keep their value, the rest is written")
        << "4442" << QStringList{select, present, "FFD0000206 000000000000 -> 9000",
                                 "FFB0000006 -> A2131091 0000 9000", "FFB2000004 -> F0FFFFFF 9000"};
    // Protecting 0x10 with the value it holds changes the protection read to F0FFFEFF. A later
    // write of 66 there answers 9000, but the byte stays 55.
    QTest::newRow("protecting a byte makes it read-only")
        << "4442" << QStringList{select, present, "FFD0001001 55 -> 9000", "FFD1001001 55 -> 9000",
                                 "FFB2000004 -> F0FFFEFF 9000", "FFD0001001 66 -> 9000", "FFB0001001 -> 55 9000",
                                 "FFD1002001 FF -> 6B00"};
    // A reset (02) and a power-on (01) each end the verification. In both halves the same update
    // answers 9000, yet the byte stays FF.
    QTest::newRow("reset and power-on end the verification")
        << "4442" << QStringList{select, present, "02 -> -", "FFD0002001 12 -> 9000", "FFB0002001 -> FF 9000",
                                 present, "01 -> -", "FFD0002001 12 -> 9000", "FFB0002001 -> FF 9000"};
    // The code change is ignored until the old code is presented. After a reset the old code
    // counts as wrong (9006) and the new one answers 9007.
    QTest::newRow("code change needs the old code")
        << "4442" << QStringList{select, "FFD2000103 112233 -> 9000", present, "FFD2000103 112233 -> 9000",
                                 "FFB1000004 -> 07112233 9000", "02 -> -", "FF20000003 2B2B2B -> 9006",
                                 "FF20000003 112233 -> 9007"};
    // A first byte other than FF answers 6E00 and an unknown instruction 6D00. A short header, or
    // a length that disagrees with the data, answers 6700; a code change at offset 00 or a 2-byte
    // security read answers 6B00.
    QTest::newRow("malformed commands")
        << "4442" << QStringList{select, "00B0000004 -> 6E00", "FFEE000000 -> 6D00", "FFB000 -> 6700",
                                 "FFD0002003 1234 -> 6700", "FFB0000004 00 -> 6700", "FF20000002 2B2B -> 6700",
                                 "FFD2000003 112233 -> 6B00", "FFB1000002 -> 6B00"};
    // answerNextWith covers the single next command only. Even when the injected word is 9000,
    // that read answers the bare word with no data.
    QTest::newRow("an injected status word answers one command")
        << "4442" << QStringList{select, "answer 6F00", "FFB0000004 -> 6F00", "FFB0000004 -> A2131091 9000",
                                 "answer 9000", "FFB0000004 -> 9000"};
    QTest::newRow("a 4428 card has its own ATR and no 4442 commands")
        << "4428" << QStringList{"04 -> 3B0492231091", select, "FFB0000004 -> 6A81", "FF20000003 2B2B2B -> 6A81"};
}

void TestVirtualCard::script()
{
    QFETCH(QString, chip);
    QFETCH(QStringList, lines);
    QTemporaryDir home;
    SimulatedCardStore store(home.path());
    QString error;
    // Any chip text other than 4442 makes a 4428 card.
    const auto kind = chip == QLatin1String("4442") ? SimulatedCard::Chip::Sle4442 : SimulatedCard::Chip::Sle4428;
    // psc::toBytes is dereferenced at once, so the code text must parse as hexadecimal.
    QVERIFY(store.create(QStringLiteral("c1"), SimulatedCard::blank(*psc::toBytes(QStringLiteral("2B2B2B")), kind), &error));
    Sle4442Responder card(store, QStringLiteral("c1"));

    for (const QString &line : lines) {
        // An "answer " line sends nothing. Its 7-character prefix is dropped and the rest is read
        // as hexadecimal, so "answer 6F00" injects 0x6F00 for the next command.
        if (line.startsWith(QLatin1String("answer "))) {
            card.answerNextWith(quint16(line.mid(7).toUInt(nullptr, 16)));
            continue;
        }
        const QStringList parts = line.split(QStringLiteral(" -> "));
        QCOMPARE(parts.size(), 2);
        // QByteArray::fromHex skips characters that are not hexadecimal, so the blank between
        // header and data in a script message is ignored.
        const QByteArray message = QByteArray::fromHex(parts.at(0).toLatin1());
        const auto answer = card.answer(message);
        // Blanks are taken out of the expected text, so "A2131091 9000" matches the unbroken
        // A21310919000 that toHex gives.
        const QString expected = QString(parts.at(1)).remove(QLatin1Char(' '));
        // An empty optional is shown as "-", the spelling the scripts use for power, reset and
        // power-off.
        const QString got = answer ? QString::fromLatin1(answer->toHex().toUpper()) : QStringLiteral("-");
        QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 answered %2").arg(line, got)));
    }
}

void TestVirtualCard::changesAreStoredAtOnce()
{
    QTemporaryDir home;
    SimulatedCardStore store(home.path());
    QString error;
    QVERIFY(store.create(QStringLiteral("c1"), SimulatedCard::blank(*psc::toBytes(QStringLiteral("2B2B2B"))), &error));
    Sle4442Responder card(store, QStringLiteral("c1"));
    card.answer(QByteArray::fromHex("FFA400000106"));

    // After one wrong code the store already holds 2 tries, one below the 3 that the right code
    // restores below.
    card.answer(QByteArray::fromHex("FF20000003000000"));
    QCOMPARE(store.load(QStringLiteral("c1"))->triesLeft(), 2);
    card.answer(QByteArray::fromHex("FF200000032B2B2B"));
    card.answer(QByteArray::fromHex("FFD00030020102"));
    QCOMPARE(store.load(QStringLiteral("c1"))->read(0x30, 2), QByteArray::fromHex("0102"));
    QCOMPARE(store.load(QStringLiteral("c1"))->triesLeft(), 3);

    // A change made to the card file (by kirn-card or a test) is what the next command sees.
    auto edited = store.load(QStringLiteral("c1"));
    // The edit goes through the store, not the responder. The read at 0x40 answering AB shows the
    // responder does not answer from a copy it held before the save.
    edited->update(0x40, QByteArray::fromHex("AB"));
    QVERIFY(store.save(QStringLiteral("c1"), *edited));
    QCOMPARE(card.answer(QByteArray::fromHex("FFB0004001")), std::optional<QByteArray>(QByteArray::fromHex("AB9000")));
}

QTEST_GUILESS_MAIN(TestVirtualCard)
#include "tst_virtualcard.moc"
