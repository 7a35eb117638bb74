/*
 * Turns a configured layout name into a receipt layout and sends receipt pages to a shared page
 * output. The layout is resolved once in the constructor, so later changes to the name are not
 * seen; each print copies the page, sets its paper width from the layout, and logs a warning when
 * the output fails.
 */
#include "printing/ReceiptPrinter.h"

#include "app/AppContext.h"
#include "app/Prompter.h"

#include <QtDebug>

namespace kirn::printing {

std::optional<ReceiptLayout> receiptLayoutNamed(const QString &name)
{
    // Exact, case-sensitive match: "pos58" or " POS58" gives no layout.
    if (name == QLatin1String("POS58"))
        return ReceiptLayout::Pos58;
    if (name == QLatin1String("POS76"))
        return ReceiptLayout::Pos76;
    return std::nullopt;
}

int paperWidthMm(ReceiptLayout layout)
{
    return layout == ReceiptLayout::Pos76 ? WidePaperMm : NarrowPaperMm;
}

ReceiptPrinter::ReceiptPrinter(PageOutput &output, const QString &layoutName)
    : m_output(output), m_layout(receiptLayoutNamed(layoutName))
{
}

ReceiptPrinter::ReceiptPrinter(const AppContext &context)
    : ReceiptPrinter(context.pageOutput(), context.configuration().printer)
{
}

PrintResult ReceiptPrinter::print(const ReceiptPage &page) const
{
    if (!m_layout)
        return PrintResult::notPrinted();
    // A copy, so the caller's page keeps its own width.
    ReceiptPage onPaper = page;
    onPaper.paperWidthMm = paperWidthMm(*m_layout);
    const PrintResult result = m_output.print(onPaper);
    if (result.hasFailed())
        qWarning().noquote() << "receipt" << page.jobName << "not printed:" << result.error;
    return result;
}

PrintResult ReceiptPrinter::print(const ReceiptPage &page, Prompter &prompter, const QString &failureText) const
{
    const PrintResult result = print(page);
    if (result.hasFailed())
        prompter.error(failureText);
    return result;
}

} // namespace kirn::printing
