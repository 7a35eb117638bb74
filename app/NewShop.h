#pragma once

#include "app/HomeChoice.h"

#include <QDate>
#include <QString>

namespace kirn {

class Clock;
class Prompter;

// Creates a shop in a home folder: kirn.ini, the database (with the demo shop on request), the
// help page and the card key file. Files already there are kept; an existing database is refused.
// The built-in administrator gets `givenAdminPassword` when it is set, else the demo's password
// (which the demo's login window shows) or, for an empty shop, a random one; the password is
// returned in `adminPassword` to be shown once. False with the reason on failure.
bool createShop(const QString &homeFolder, bool demo, const QDate &today, const QString &givenAdminPassword,
                QString *adminPassword, QString *error);

// The first start of an installed copy on a home folder that holds no shop yet: offers to create
// an empty shop or the demo shop, or tells which command creates one later.
class NewShopOffer
{
public:
    enum class Outcome {
        Created,  // the shop is ready and the start-up goes on
        Declined, // the operator chose not to create one now
        Failed,   // creating it failed; the message was shown
    };

    NewShopOffer(Prompter &prompter, const Clock &clock);

    // Only a home in the user's data folder without kirn.ini is offered a new shop; a home named
    // by --home or KIRN_HOME, or beside the program, keeps the missing-configuration failure.
    static bool applies(const home::HomeLocation &home);

    Outcome run(const QString &homeFolder);

private:
    Prompter &m_prompter;
    const Clock &m_clock;
};

} // namespace kirn
