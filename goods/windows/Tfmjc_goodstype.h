#pragma once

#include "ui/recordwindow/RecordWindow.h"

namespace kirn::goods {

// Goods types (table GoodsType). A type that goods still belong to is not deleted.
class Tfmjc_goodstype final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmjc_goodstype(AppContext &context, QWidget *parent = nullptr);

protected:
    bool mayDelete() override;
};

} // namespace kirn::goods
