#pragma once

#include "cardlayer/SimulatedCard.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kirn::cards {

// The simulated cards of a home folder, one small file each under <home>/cards/, and the slot
// of the simulated reader: which card is inserted. The slot is a file too, so that the card
// tool and a running program see the same reader.
class SimulatedCardStore
{
public:
    // What the reader's slot holds; `insertion` counts insertions so that a card pulled out
    // and put back between two operations is still a new access.
    struct Slot
    {
        QString card;   // empty: no card
        int insertion = 0;
    };

    explicit SimulatedCardStore(QString homeFolder);

    const QString &folder() const { return m_folder; }
    // Card names are file names: letters, digits, '-' and '_', at most 32 characters.
    static bool isValidName(const QString &name);

    QStringList names() const;
    bool exists(const QString &name) const;
    // Adds a new card; refuses a name that is taken or invalid.
    bool create(const QString &name, const SimulatedCard &card, QString *error);
    std::optional<SimulatedCard> load(const QString &name) const;
    bool save(const QString &name, const SimulatedCard &card) const;

    Slot slot() const;
    // Puts a card into the reader; refused while another card is in it.
    bool insert(const QString &name, QString *error);
    // Takes the card out, if there is one.
    bool remove();

private:
    QString cardFile(const QString &name) const;
    QString slotFile() const;
    bool writeSlot(const Slot &slot) const;

    QString m_folder;
};

} // namespace kirn::cards
