/*
 * Reads the machine's network interfaces through Qt and picks the single IPv4 address shown to the
 * operator. systemInterfaces copies the name, state flags and addresses of each interface.
 * chooseMachineAddress then ranks those addresses and keeps the best one.
 */
#include "mainwindow/MachineAddress.h"

#include <QNetworkInterface>

namespace kirn {

std::optional<QList<InterfaceAddresses>> systemInterfaces()
{
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    // An empty list is treated as "cannot be read" rather than as a machine with no interfaces.
    if (all.isEmpty())
        return std::nullopt;
    QList<InterfaceAddresses> out;
    for (const QNetworkInterface &i : all) {
        InterfaceAddresses entry;
        entry.name = i.humanReadableName();
        // An interface counts as up only when it is both up and running.
        entry.up = i.flags().testFlag(QNetworkInterface::IsUp) && i.flags().testFlag(QNetworkInterface::IsRunning);
        entry.loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &a : i.addressEntries())
            entry.addresses << a.ip();
        out << entry;
    }
    return out;
}

QString chooseMachineAddress(const QList<InterfaceAddresses> &interfaces)
{
    // Lower is better: a routable address, a link-local one, a loopback one.
    enum Rank { Routable, LinkLocal, Loopback, None };
    Rank best = None;
    QString chosen;
    for (const InterfaceAddresses &i : interfaces) {
        for (const QHostAddress &a : i.addresses) {
            // IPv6 addresses are never considered.
            if (a.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            Rank rank = Routable;
            // The loopback check comes before the up check, so a loopback address is still kept as
            // a last resort on an interface that is down.
            if (a.isLoopback() || i.loopback)
                rank = Loopback;
            else if (!i.up)
                continue;
            else if (a.isLinkLocal())
                rank = LinkLocal;
            // The strict comparison keeps the first address of the best rank, in interface order.
            // A later address of equal rank does not replace it.
            if (rank < best) {
                best = rank;
                chosen = a.toString();
            }
        }
    }
    return chosen;
}

} // namespace kirn
