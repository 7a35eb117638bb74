#pragma once

#include <QSizeF>
#include <QString>
#include <QList>
#include <QStringList>
#include <optional>

namespace kirn::test {

// One word of a PDF with the top-left corner of its box in points from the page's top-left.
struct PdfWord
{
    QString text;
    double xMin = 0;
    double yMin = 0;
};

// Text of a PDF as pdftotext reads it (UTF-8, laid out by position); empty when it cannot be read.
// With pages, only the pages first to last.
QString pdfText(const QString &file);
QString pdfText(const QString &file, int firstPage, int lastPage);

// The words of a PDF with their boxes (pdftotext -bbox); empty when it cannot be read.
QList<PdfWord> pdfWords(const QString &file);
// The first word of that text, if any.
std::optional<PdfWord> pdfWord(const QList<PdfWord> &words, const QString &text);

// The size of the first page in points (pdfinfo); nothing when it cannot be read.
std::optional<QSizeF> pdfPageSize(const QString &file);

// The text without any white space: pdftotext puts or leaves out blanks between Chinese
// characters and digits.
QString squeezed(QString text);

// Whether the texts occur in the PDF text in this order (compared without white space); on
// failure `why` names the first one missing or out of order.
bool containsInOrder(const QString &text, const QStringList &expected, QString *why = nullptr);

} // namespace kirn::test
