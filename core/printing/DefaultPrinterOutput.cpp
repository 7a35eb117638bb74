#include "printing/DefaultPrinterOutput.h"

#include "printing/CupsJob.h"
#include "printing/ReceiptPainter.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace kirn::printing {

PrintResult DefaultPrinterOutput::print(const ReceiptPage &page)
{
    // Asked anew for every job, so a printer set up or changed meanwhile is used.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return PrintResult::failed(QStringLiteral("没有默认打印机"));

    // The page is painted completely before CUPS sees any of it, so a failure while painting
    // leaves nothing in the queue.
    QTemporaryDir spool;
    if (!spool.isValid())
        return PrintResult::failed(QStringLiteral("无法建立打印临时文件：%1").arg(spool.errorString()));
    const QString file = spool.filePath(QStringLiteral("receipt.pdf"));

    // The receipt paper, whatever sheet the printer reports as its default: on an office
    // printer the receipt keeps its size instead of sitting small in a corner.
    QPrinter printer(info, QPrinter::HighResolution);
    const QPageLayout paper = receiptPaperLayout(page);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageLayout(paper);
    printer.setDocName(page.jobName);
    if (!paintReceipt(page, printer))
        return PrintResult::failed(QStringLiteral("打印作业无法开始：%1").arg(info.printerName()));

    return submitPdfToCups(info.printerName(), file, page.jobName, paper.pageSize().size(QPageSize::Millimeter));
}

} // namespace kirn::printing
