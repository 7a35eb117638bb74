#include "WindowCatalog.h"

#include "mainwindow/WindowRegistry.h"

namespace kirn {

void registerAllWindows(WindowRegistry &registry)
{
    (void)registry;
}

} // namespace kirn
