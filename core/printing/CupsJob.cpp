#include "printing/CupsJob.h"

#include <QFile>

#include <cups/cups.h>

namespace kirn::printing {

namespace {

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

PrintResult submitPdfToCups(const QString &printerName, const QString &pdfFile, const QString &title)
{
    const qsizetype slash = printerName.indexOf(QLatin1Char('/'));
    const QByteArray name = printerName.left(slash < 0 ? printerName.size() : slash).toUtf8();
    const QByteArray instance = slash < 0 ? QByteArray() : printerName.mid(slash + 1).toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return PrintResult::failed(QStringLiteral("找不到打印机 %1：%2").arg(printerName, lastCupsError()));

    const QByteArray file = QFile::encodeName(pdfFile);
    const QByteArray jobTitle = title.toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, file.constData(), jobTitle.constData(),
                                   dest->num_options, dest->options);
    cupsFreeDests(1, dest);
    if (job <= 0)
        return PrintResult::failed(QStringLiteral("打印机 %1 拒绝了打印作业：%2").arg(printerName, lastCupsError()));
    return PrintResult::printed();
}

} // namespace kirn::printing
