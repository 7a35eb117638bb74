/*
 * Sends a PDF file to a CUPS queue as one job. The queue is looked up by name and optional
 * instance, and its stored default options are copied. A custom media size in whole millimetres is
 * then added and the file is printed. The destination and the option array are freed before the
 * outcome is returned, whether CUPS accepted the job or not.
 */
#include "printing/CupsJob.h"

#include <QFile>

#include <cups/cups.h>

namespace kirn::printing {

namespace {

QString lastCupsError()
{
    // cupsLastErrorString reports the last CUPS error of the calling thread, so it is read right
    // after the failing call.
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

PrintResult submitPdfToCups(const QString &printerName, const QString &pdfFile, const QString &title,
                            const QSizeF &paperMm)
{
    const qsizetype slash = printerName.indexOf(QLatin1Char('/'));
    // Splits at the first slash: "Front/Draft" gives name "Front" and instance "Draft"; without a
    // slash the whole text is the name and no instance is passed.
    const QByteArray name = printerName.left(slash < 0 ? printerName.size() : slash).toUtf8();
    const QByteArray instance = slash < 0 ? QByteArray() : printerName.mid(slash + 1).toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return PrintResult::failed(QStringLiteral("找不到打印机 %1：%2").arg(printerName, lastCupsError()));

    const QByteArray file = QFile::encodeName(pdfFile);
    const QByteArray jobTitle = title.toUtf8();
    cups_option_t *options = nullptr;
    int optionCount = 0;
    for (int i = 0; i < dest->num_options; ++i)
        optionCount = cupsAddOption(dest->options[i].name, dest->options[i].value, optionCount, &options);
    // The size is rounded to whole millimetres: 58 by 92.4 mm becomes "Custom.58x92mm".
    const QByteArray media = QStringLiteral("Custom.%1x%2mm")
                                 .arg(QString::number(paperMm.width(), 'f', 0), QString::number(paperMm.height(), 'f', 0))
                                 .toLatin1();
    // It is added after the queue's defaults, so it replaces any media option the queue carries.
    optionCount = cupsAddOption("media", media.constData(), optionCount, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, file.constData(), jobTitle.constData(),
                                   optionCount, options);
    cupsFreeOptions(optionCount, options);
    cupsFreeDests(1, dest);
    // CUPS returns 0 when it refuses the job, and otherwise the job ID.
    if (job <= 0)
        return PrintResult::failed(QStringLiteral("打印机 %1 拒绝了打印作业：%2").arg(printerName, lastCupsError()));
    return PrintResult::printed();
}

} // namespace kirn::printing
