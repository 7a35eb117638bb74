/*
 * Adds the six administration windows to the registry, each as its class type with its class name
 * as the string, in the order payment types, service types, services, operators, parameters and
 * data maintenance.
 */
#include "AdminWindows.h"

#include "TFm_paytype.h"
#include "Tfm_parameter.h"
#include "Tfmjc_operator.h"
#include "Tfmjc_server.h"
#include "Tfmsertype.h"
#include "Tfmxt_data.h"
#include "mainwindow/WindowRegistry.h"

namespace kirn::admin {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<TFm_paytype>(QStringLiteral("TFm_paytype"));
    registry.addWindow<Tfmsertype>(QStringLiteral("Tfmsertype"));
    registry.addWindow<Tfmjc_server>(QStringLiteral("Tfmjc_server"));
    registry.addWindow<Tfmjc_operator>(QStringLiteral("Tfmjc_operator"));
    registry.addWindow<Tfm_parameter>(QStringLiteral("Tfm_parameter"));
    registry.addWindow<Tfmxt_data>(QStringLiteral("Tfmxt_data"));
}

} // namespace kirn::admin
