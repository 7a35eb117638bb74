/*
 * Reads PDFs for tests by running pdftotext and pdfinfo as child processes. Each call waits up to
 * 30 seconds; a timeout, crash or nonzero exit gives an empty result. Word boxes are parsed from
 * pdftotext's -bbox HTML with a regular expression, and squeezed and containsInOrder compare text
 * with all white space removed.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace kirn::test {

QString pdfText(const QString &file)
{
    // First page 0 means no -f/-l options, so all pages.
    return pdfText(file, 0, 0);
}

QString pdfText(const QString &file, int firstPage, int lastPage)
{
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout")};
    // lastPage is only passed along with firstPage; e.g. 2 and 3 give "-f 2 -l 3".
    if (firstPage > 0)
        arguments << QStringLiteral("-f") << QString::number(firstPage) << QStringLiteral("-l") << QString::number(lastPage);
    // "-" sends the text to standard output, read back below.
    arguments << file << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<PdfWord> pdfWords(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                file, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Only xMin and yMin are captured, and they must appear in that order; the word's text is
    // taken as it stands between the tags, undecoded.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<PdfWord> words;
    auto it = word.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        words.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

std::optional<PdfWord> pdfWord(const QList<PdfWord> &words, const QString &text)
{
    // Linear search; the first word equal to `text` wins, and a word split by pdftotext will not
    // match.
    for (const PdfWord &word : words)
        if (word.text == text)
            return word;
    return std::nullopt;
}

std::optional<QSizeF> pdfPageSize(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {file});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    // pdfinfo reports the first page's size unless told otherwise; no such line gives nullopt.
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = size.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!m.hasMatch())
        return std::nullopt;
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

QString squeezed(QString text)
{
    // \s also matches newlines, so line breaks vanish as well.
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return text.remove(blanks);
}

bool containsInOrder(const QString &text, const QStringList &expected, QString *why)
{
    // `from` moves past each match so the next text is only searched after it. E.g. "ABC" with
    // ["B", "A"]: B at 1, from 2, A not found after it but present, so "out of order: A". Texts
    // that are all white space are skipped.
    const QString flat = squeezed(text);
    qsizetype from = 0;
    for (const QString &item : expected) {
        const QString needle = squeezed(item);
        if (needle.isEmpty())
            continue;
        const qsizetype at = flat.indexOf(needle, from);
        if (at < 0) {
            if (why)
                *why = flat.contains(needle) ? QStringLiteral("out of order: ") + item : QStringLiteral("missing: ") + item;
            return false;
        }
        from = at + needle.size();
    }
    return true;
}

} // namespace kirn::test
