#pragma once

#include "ui/recordwindow/RecordWindow.h"

namespace kirn::cards {

// Card types with the service discount and the points a card of the type carries
// (table ICcardType).
class Tfmjc_cardtype final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmjc_cardtype(AppContext &context, QWidget *parent = nullptr);

protected:
    void fillNewRow() override;
};

} // namespace kirn::cards
