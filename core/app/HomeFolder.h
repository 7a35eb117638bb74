#pragma once

#include "db/DemoData.h"

#include <QDate>
#include <QString>

namespace kirn::home {

// Creates what a new home folder needs: kirn.ini with every key at its default (an existing file
// is kept), the database with its reference rows (an existing database is refused), and the help
// page. With `demo`, the database also gets the demo shop and a new kirn.ini switches the card
// layer on over the simulated reader; `onBillPaid` fixes what a paid bill fixes (its commission).
// False with the reason on failure.
bool initialise(const QString &homeFolder, bool demo, const QDate &today, QString *error,
                const demo::PaidBillHook &onBillPaid = {});

} // namespace kirn::home
