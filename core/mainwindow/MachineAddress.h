#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <optional>

namespace kirn {

// One network interface of the machine as far as the address shown to the operator goes.
struct InterfaceAddresses
{
    QString name;
    bool up = false;
    bool loopback = false;
    QList<QHostAddress> addresses;
};

// The machine's interfaces in the order the system lists them; nothing when they cannot be read.
std::optional<QList<InterfaceAddresses>> systemInterfaces();

// The IPv4 address to show: the first one, in interface order, of an interface that is up and
// not a loopback, preferring routable addresses to link-local ones (169.254.x.x); a 127.x address
// only when there is nothing else. Empty when the machine has no IPv4 address at all.
QString chooseMachineAddress(const QList<InterfaceAddresses> &interfaces);

} // namespace kirn
