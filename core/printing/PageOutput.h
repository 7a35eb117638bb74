#pragma once

#include "printing/ReceiptPage.h"

#include <QString>

namespace kirn::printing {

// Outcome of printing one page.
struct PrintResult
{
    enum class Status {
        Printed,     // the job reached the printer's queue (or the file)
        NotPrinted,  // nothing was to be printed (the layout name names no receipt printer)
        Failed,      // no printer, or the job could not be started, painted or submitted
    };

    Status status = Status::NotPrinted;
    QString error;  // why it failed, for the log; the operator sees the caller's own message

    static PrintResult printed() { return {Status::Printed, {}}; }
    static PrintResult notPrinted() { return {Status::NotPrinted, {}}; }
    static PrintResult failed(QString why) { return {Status::Failed, std::move(why)}; }

    bool wasPrinted() const { return status == Status::Printed; }
    bool hasFailed() const { return status == Status::Failed; }
};

// Where receipt pages go: the default printer in the program, a capture or a file in tests.
class PageOutput
{
public:
    virtual ~PageOutput() = default;
    // Prints the page as one job; on failure nothing of the job is left queued.
    virtual PrintResult print(const ReceiptPage &page) = 0;
};

} // namespace kirn::printing
