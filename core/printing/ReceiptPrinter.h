#pragma once

#include "printing/PageOutput.h"

#include <QString>
#include <optional>

namespace kirn {
class AppContext;
class Prompter;
}

namespace kirn::printing {

// The receipt printer models the configuration's `printer` key names.
enum class ReceiptLayout { Pos58, Pos76 };

// The layout of a `printer` value: exactly "POS58" or "POS76"; anything else switches receipts off.
std::optional<ReceiptLayout> receiptLayoutNamed(const QString &name);
// The paper a layout's printer holds: 58 or 76 mm across.
int paperWidthMm(ReceiptLayout layout);

// The device handling every receipt shares: receipts are printed only when the configured
// layout name is "POS58" or "POS76", each page as one job on the page output.
class ReceiptPrinter
{
public:
    ReceiptPrinter(PageOutput &output, const QString &layoutName);
    // The context's page output and its configured layout name.
    explicit ReceiptPrinter(const AppContext &context);

    // The configured layout; nothing when receipts are switched off.
    std::optional<ReceiptLayout> layout() const { return m_layout; }

    // Prints the page as one job on the layout's paper (58 or 76 mm across, as long as the page
    // needs, whatever paper the printer says it holds); NotPrinted, without touching the output,
    // when receipts are switched off.
    PrintResult print(const ReceiptPage &page) const;
    // The same, and on failure shows `failureText` through the prompter.
    PrintResult print(const ReceiptPage &page, Prompter &prompter, const QString &failureText) const;

private:
    PageOutput &m_output;
    std::optional<ReceiptLayout> m_layout;
};

} // namespace kirn::printing
