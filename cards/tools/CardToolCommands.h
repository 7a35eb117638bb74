#pragma once

#include "cardlayer/SimulatedCardStore.h"

#include <QString>
#include <QTextStream>

namespace kirn::cards::tool {

// The commands of kirn-card over one home folder's simulated cards. Each writes its report to
// `out`, its complaint to `err`, and gives the process exit code.
class CardToolCommands
{
public:
    CardToolCommands(const QString &homeFolder, QTextStream &out, QTextStream &err);

    int create(const QString &name, const QString &psc, const QString &chip);
    int insert(const QString &name);
    int remove();
    int list();
    // The named card, or the inserted one when no name is given.
    int dump(const QString &name);

private:
    int fail(const QString &message);

    SimulatedCardStore m_store;
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace kirn::cards::tool
