#pragma once

#include "printing/PageOutput.h"

namespace kirn::printing {

// Hands a finished PDF to CUPS as one job for the named queue ("name" or "name/instance", as
// QPrinterInfo names it), with the queue's own default options. Printed once CUPS accepted the
// job; failed with CUPS's reason when it refused it.
PrintResult submitPdfToCups(const QString &printerName, const QString &pdfFile, const QString &title);

} // namespace kirn::printing
