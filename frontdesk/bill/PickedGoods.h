#pragma once

#include "text/Money.h"

#include <QString>

namespace kirn::frontdesk {

// The goods the goods picker hands back to the bill.
struct PickedGoods
{
    QString goodsId;     // GoodsID
    QString goodsName;   // GoodsName
    Money listPrice;     // GoodsPrice

    bool operator==(const PickedGoods &) const = default;
};

} // namespace kirn::frontdesk
