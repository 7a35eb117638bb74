#pragma once

#include "ui/recordwindow/RecordWindow.h"

namespace kirn {
class LookupComboBox;
}

namespace kirn::admin {

// Services with their type, price and special-price flag (table Server).
class Tfmjc_server final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmjc_server(AppContext &context, QWidget *parent = nullptr);

protected:
    void fillNewRow() override;
    void reloadLookups() override;

private:
    LookupComboBox *m_serviceType;
};

} // namespace kirn::admin
