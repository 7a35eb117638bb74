#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kirn {

class AppContext;
class DataGrid;

// How a grid column is written to the spreadsheet, decided by its field name (exact,
// case-sensitive; the classes are tried in this order).
enum class ExportFieldClass {
    Plain,       // quantities, "ZK" and names beginning with "MC": the value as it is
    Money,       // amounts and prices: the value with the currency style
    Percentage,  // "SLL", "MLL", "JEL", "ZKL": value / 100 with the percent style
    Text,        // everything else: kept as text
};

ExportFieldClass exportFieldClass(const QString &fieldName);

// The worksheet name a title line gives: characters a sheet name cannot hold ([ ] : * ? / \)
// become "_", apostrophes at either end are dropped and the name is cut to 31 characters.
// Nothing when no usable name remains (blank, or the reserved "History").
std::optional<QString> exportSheetName(const QString &titleLine);

// Writes the grid's result into a workbook the operator names: a save dialog (through the
// desktop) opens in the folder of the last export with the first title line as the file name.
// The workbook holds the first `titleLineCount` title lines in column A (the first also names
// the sheet), then the titles of the visible columns, then one row per record, each cell written
// as its column's class says (a column whose name leaves it as text but whose display format is
// numeric is written as money, a percentage or a plain number by that format), and under a grid
// with a footer the footer's texts and totals as the last row; a cell that cannot be written
// stays empty. The file is opened with the desktop's program for it and the operator is told
// "已导出到 <file>". A cancelled dialog does nothing; any other failure shows "Excel转换失败！"
// and leaves a file that was already there as it was. Returns the saved file.
std::optional<QString> ExportGridToExcel(AppContext &context, const QStringList &titleLines, int titleLineCount,
                                         DataGrid &grid);

} // namespace kirn
