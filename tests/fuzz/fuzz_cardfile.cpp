// The simulated card reader's card file on any content: a file that is not a sound card is
// refused, a card that is read has its 256 bytes, its three code bytes and a counter of at most
// three tries, writes back the same, and its account decodes without surprises.

#include "FuzzTarget.h"

#include "cardlayer/CardLayout.h"
#include "cardlayer/SimulatedCard.h"
#include "cardlayer/SimulatedCardStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>

using namespace kirn::cards;

namespace {

void checkCard(const SimulatedCard &card)
{
    FUZZ_CHECK(card.memory().size() == SimulatedCard::MemorySize);
    FUZZ_CHECK(card.psc().size() == 3);
    FUZZ_CHECK(card.errorCounter() <= SimulatedCard::FullErrorCounter);
    FUZZ_CHECK(card.triesLeft() >= 0 && card.triesLeft() <= 3);
    const std::optional<SimulatedCard> again = SimulatedCard::fromJson(card.toJson());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->memory() == card.memory());
    FUZZ_CHECK(again->psc() == card.psc());
    FUZZ_CHECK(again->errorCounter() == card.errorCounter());
    const layout::CardContents contents = layout::decode(card.memory());
    if (contents.issued && !contents.isDamaged()) {
        const layout::AccountValues account = contents.settledValues();
        FUZZ_CHECK(account.isSane());
        FUZZ_CHECK(std::fabs(account.balance) <= layout::MaxAmount);
    }
    FUZZ_CHECK(contents.number.size() <= layout::CardNumberLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        if (const std::optional<SimulatedCard> card = SimulatedCard::fromJson(document.object()))
            checkCard(*card);
    }
    // The same bytes as a card file of a store, read the way the reader reads it.
    static QTemporaryDir home;
    const SimulatedCardStore store(home.path());
    QDir().mkpath(store.folder());
    QFile file(QDir(store.folder()).filePath(QStringLiteral("fuzz.card")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
        if (const std::optional<SimulatedCard> card = store.load(QStringLiteral("fuzz")))
            checkCard(*card);
    }
    // And as card memory.
    if (size >= layout::MemorySize)
        layout::decode(bytes.left(layout::MemorySize));
    if (size >= layout::AccountAreaLength)
        layout::decodeAccountArea(bytes.left(layout::AccountAreaLength));
    return 0;
}
