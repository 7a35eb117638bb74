#pragma once

#include "printing/PageOutput.h"

#include <QSizeF>

namespace kirn::printing {

// Hands a finished PDF to CUPS as one job for the named queue ("name" or "name/instance", as
// QPrinterInfo names it), with the queue's own default options and the paper the page was laid
// out on (a custom size in millimetres), so that the printer neither scales nor places it on
// its default sheet. Printed once CUPS accepted the job; failed with CUPS's reason when it
// refused it.
PrintResult submitPdfToCups(const QString &printerName, const QString &pdfFile, const QString &title,
                            const QSizeF &paperMm);

} // namespace kirn::printing
