#pragma once

#include "printing/PageOutput.h"

namespace kirn::printing {

// Prints on the system's default printer through CUPS. Every page is one job: the printer is
// looked up afresh, the page is painted through QPrinter on the receipt paper of the page (58 or
// 76 mm across, whatever paper the printer reports) and the job is handed to CUPS with that
// paper size, whose answer decides the result. No default
// printer, a page that cannot be painted and a job CUPS refuses (printer gone, not accepting
// jobs, scheduler unreachable) all fail; nothing is queued then.
class DefaultPrinterOutput final : public PageOutput
{
public:
    PrintResult print(const ReceiptPage &page) override;
};

} // namespace kirn::printing
