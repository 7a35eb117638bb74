#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kirn::test {

// The first worksheet of an exported workbook read back with unzip and an XML reader,
// independently of the writer: every cell by its reference ("B4") with its type, its text and
// its number format.
class Workbook
{
public:
    struct Cell
    {
        QString type;   // "s" shared string, "n" number, "str"/"inlineStr" text
        QString value;  // the string itself for strings, the number as written for numbers
        QString numberFormat; // the format code, or "builtin:<id>" for a built-in one
    };

    explicit Workbook(const QString &file);

    bool isText(const QString &ref) const;
    // Whether the cell holds a number (the spreadsheet can add it up), not a text.
    bool isNumber(const QString &ref) const;
    QString text(const QString &ref) const;
    double number(const QString &ref) const;
    QString numberFormat(const QString &ref) const;
    // Number of the last row holding a cell.
    int lastRow() const;
    // The columns ("A", "B", ...) holding a cell in that row.
    QStringList columnsOfRow(int row) const;

    QMap<QString, Cell> cells;
    QStringList sheetNames;
};

} // namespace kirn::test
