/*
 * Prints a receipt page into a PDF file at a fixed path, with the same paper layout and painting
 * as the printer path. A device that cannot be painted on gives a failed result naming the file.
 */
#include "printing/PdfFileOutput.h"

#include "printing/ReceiptPainter.h"

#include <QPrinter>

namespace kirn::printing {

PrintResult PdfFileOutput::print(const ReceiptPage &page)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_filePath);
    printer.setDocName(page.jobName);
    printer.setPageLayout(receiptPaperLayout(page));
    if (!paintReceipt(page, printer))
        return PrintResult::failed(QStringLiteral("无法写入文件 %1").arg(m_filePath));
    return PrintResult::printed();
}

} // namespace kirn::printing
