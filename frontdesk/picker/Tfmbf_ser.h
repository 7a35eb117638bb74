#pragma once

#include "bill/PickedService.h"

#include <QDialog>
#include <optional>

class QPushButton;
class QTreeWidget;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::frontdesk {

// The service picker ("服务信息"): the service types as a tree, the services of the selected
// type in a grid, and the service the cashier confirms handed back to the caller. Changes no data.
class Tfmbf_ser : public QDialog
{
    Q_OBJECT

public:
    explicit Tfmbf_ser(AppContext &context, QWidget *parent = nullptr);

    // Shows the picker modally; the confirmed service, or nothing when the cashier closed it
    // or confirmed with no service listed.
    static std::optional<PickedService> pick(AppContext &context, QWidget *parent = nullptr);

    // The service confirmed in this dialog, if any.
    const std::optional<PickedService> &pickedService() const { return m_picked; }

private:
    void loadTypes();
    void showServicesOfCurrentType();
    void confirm();

    AppContext &m_context;
    QTreeWidget *m_types;
    DataGrid *m_services;
    QPushButton *m_confirm;
    QPushButton *m_close;
    std::optional<PickedService> m_picked;
};

} // namespace kirn::frontdesk
