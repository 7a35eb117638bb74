#pragma once

#include "text/Money.h"

#include <QString>

namespace kirn::frontdesk {

// The service the service picker hands back to its caller.
struct PickedService
{
    QString serverId;          // ServerID
    QString serverName;        // ServerName
    Money listPrice;           // ServerPrice
    QString serTypeId;         // SerTypeID
    bool specialPrice = false; // tejia

    bool operator==(const PickedService &) const = default;
};

} // namespace kirn::frontdesk
