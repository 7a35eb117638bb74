/*
 * Reads an xlsx file back by piping its XML members out of the zip with unzip and walking each
 * with QXmlStreamReader. The constructor first builds the shared-string table and the number
 * format of every cell style. It then walks sheet1 cell by cell, turning shared-string indices and
 * style indices into the Cell it stores under the cell's reference, and finally collects the sheet
 * names from workbook.xml. The query methods only look up the cells map, so an absent reference
 * gives an empty text, a zero number and an empty format.
 */
#include "Workbook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace kirn::test {
namespace {

// unzip -p writes the named member to standard output; if it fails or is still running after 30
// seconds, the result is whatever it has written so far, possibly nothing, which the parsers below
// read as no elements.
QByteArray member(const QString &file, const char *name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(name)});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader reader(xml);
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        // A shared string can be split into several runs, each in its own t element, so the runs
        // are joined and one entry is appended per si element, keeping index i equal to the i-th
        // si.
        if (reader.isStartElement() && reader.name() == QLatin1String("si"))
            current.clear();
        else if (reader.isStartElement() && reader.name() == QLatin1String("t"))
            current += reader.readElementText();
        else if (reader.isEndElement() && reader.name() == QLatin1String("si"))
            out << current;
    }
    return out;
}

// Number format of every cell style: the format code, or "builtin:<id>" for built-in ones.
QList<QString> cellFormats(const QByteArray &xml)
{
    QMap<int, QString> codes;
    QList<QString> formats;
    bool inCellXfs = false;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("numFmt"))
            codes.insert(reader.attributes().value("numFmtId").toInt(), reader.attributes().value("formatCode").toString());
        else if (reader.isStartElement() && reader.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && reader.isStartElement() && reader.name() == QLatin1String("xf")) {
            // Custom codes are found only if their numFmt elements come before cellXfs. A style
            // whose numFmtId has no numFmt entry, say id 4, becomes "builtin:4".
            const int id = reader.attributes().value("numFmtId").toInt();
            formats << (codes.contains(id) ? codes.value(id) : QStringLiteral("builtin:%1").arg(id));
        }
    }
    return formats;
}

int rowOf(const QString &ref)
{
    static const QRegularExpression digit(QStringLiteral("\\d"));
    return ref.mid(ref.indexOf(digit)).toInt();
}

} // namespace

Workbook::Workbook(const QString &file)
{
    const QStringList strings = sharedStrings(member(file, "xl/sharedStrings.xml"));
    const QList<QString> formats = cellFormats(member(file, "xl/styles.xml"));
    QXmlStreamReader sheet(member(file, "xl/worksheets/sheet1.xml"));
    Cell cell;
    QString reference;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            reference = sheet.attributes().value("r").toString();
            // Resetting at each c start keeps the previous cell's value from carrying over to a
            // cell that has no value element.
            cell = Cell{sheet.attributes().value("t").toString(), QString(), QString()};
            if (cell.type.isEmpty())
                cell.type = QStringLiteral("n");
            // A missing s attribute reads as style 0, and a style index past the list leaves the
            // format empty.
            const int style = sheet.attributes().value("s").toInt();
            cell.numberFormat = style < formats.size() ? formats.at(style) : QString();
        } else if (sheet.isStartElement() && (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t"))) {
            // A t element covers inline strings; for type "s" the text is an index into the shared
            // strings, and an out-of-range index yields an empty string.
            cell.value = sheet.readElementText();
            if (cell.type == QLatin1String("s"))
                cell.value = strings.value(cell.value.toInt());
        } else if (sheet.isEndElement() && sheet.name() == QLatin1String("c")) {
            // Stored only at the end of c, so the value read inside it is included.
            cells.insert(reference, cell);
        }
    }
    QXmlStreamReader book(member(file, "xl/workbook.xml"));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet"))
            sheetNames << book.attributes().value("name").toString();
    }
}

bool Workbook::isText(const QString &ref) const
{
    // Every type other than "n" counts as text, so "s", "str", "inlineStr" and any other type all
    // qualify.
    return cells.contains(ref) && cells[ref].type != QLatin1String("n");
}

bool Workbook::isNumber(const QString &ref) const
{
    return cells.contains(ref) && cells[ref].type == QLatin1String("n");
}

QString Workbook::text(const QString &ref) const
{
    return cells.value(ref).value;
}

double Workbook::number(const QString &ref) const
{
    return cells.value(ref).value.toDouble();
}

QString Workbook::numberFormat(const QString &ref) const
{
    return cells.value(ref).numberFormat;
}

int Workbook::lastRow() const
{
    // Starting from 0 makes an empty sheet report row 0.
    int last = 0;
    for (const QString &ref : cells.keys())
        last = std::max(last, rowOf(ref));
    return last;
}

QStringList Workbook::columnsOfRow(int row) const
{
    static const QRegularExpression digit(QStringLiteral("\\d"));
    QStringList out;
    for (const QString &ref : cells.keys())
        if (rowOf(ref) == row)
            out << ref.left(ref.indexOf(digit));
    return out;
}

} // namespace kirn::test
