#include "ui/GridExport.h"

#include "app/AppContext.h"
#include "app/PrivateFiles.h"
#include "ui/DataGrid.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cstdio>

namespace kirn {

namespace {

const QString FailureMessage = QStringLiteral("Excel转换失败！");

// File name part of a title: no path separators or characters file systems refuse.
QString fileNamePart(const QString &title)
{
    QString name = title.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("导出") : name;
}

// Where the last export went, kept in the home folder; the desktop's documents folder before
// the first export or when that folder is gone.
const QString LastExportFolderFile = QStringLiteral("lastexport.txt");

QString lastExportFolder(const AppContext &context)
{
    QFile file(context.homeFile(LastExportFolderFile));
    if (file.open(QIODevice::ReadOnly)) {
        const QString folder = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return context.desktop().documentsFolder();
}

void rememberExportFolder(const AppContext &context, const QString &folder)
{
    // Forgetting the folder costs the operator a click next time, nothing more.
    files::writeOwnerOnly(context.homeFile(LastExportFolderFile), folder.toUtf8() + '\n');
}

// Owns an open workbook until it is saved or abandoned.
class Workbook
{
public:
    explicit Workbook(const QString &path)
        : m_path(path), m_book(workbook_new(QFile::encodeName(path).constData()))
    {
    }
    ~Workbook()
    {
        if (!m_book)
            return;
        // Abandoned: free it without leaving a file behind.
        workbook_close(m_book);
        QFile::remove(m_path);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return m_book; }
    bool save()
    {
        const lxw_error result = workbook_close(m_book);
        m_book = nullptr;
        return result == LXW_NO_ERROR;
    }

private:
    QString m_path;
    lxw_workbook *m_book;
};

class SheetWriter
{
public:
    SheetWriter(lxw_workbook *book, lxw_worksheet *sheet) : m_sheet(sheet)
    {
        m_money = workbook_add_format(book);
        format_set_num_format(m_money, "\"\xC2\xA5\"#,##0.00;-\"\xC2\xA5\"#,##0.00"); // 货币
        m_percent = workbook_add_format(book);
        format_set_num_format_index(m_percent, 10); // 百分比, 0.00%
    }

    void text(int row, int column, const QString &value) const
    {
        if (!value.isEmpty())
            worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), value.toUtf8().constData(), nullptr);
    }

    // One data cell; a value the sheet refuses leaves the cell empty.
    void cell(int row, int column, ExportFieldClass kind, const QVariant &value) const
    {
        const std::optional<double> number = numericValue(value);
        switch (kind) {
        case ExportFieldClass::Plain:
            if (number)
                write(row, column, *number, nullptr);
            else
                text(row, column, format::display(QString(), value));
            break;
        case ExportFieldClass::Money:
            if (number) // to the cent, so that a total carries no binary noise
                write(row, column, Money::fromYuan(*number).toYuan(), m_money);
            else
                text(row, column, format::display(QString(), value));
            break;
        case ExportFieldClass::Percentage:
            if (number) // the shortest decimal of value / 100, so 85 gives exactly 0.85
                write(row, column, format::general(*number / 100.0).toDouble(), m_percent);
            break;
        case ExportFieldClass::Text:
            text(row, column, format::display(QString(), value));
            break;
        }
    }

private:
    // Numbers stay numbers; a text becomes one only when nothing is lost ("12.5", not "007").
    static std::optional<double> numericValue(const QVariant &value)
    {
        const std::optional<double> number = format::toNumber(value);
        if (!number || value.typeId() != QMetaType::QString)
            return number;
        const QString text = value.toString().trimmed();
        return format::general(*number) == text ? number : std::nullopt;
    }

    void write(int row, int column, double value, lxw_format *style) const
    {
        worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, style);
    }

    lxw_worksheet *m_sheet;
    lxw_format *m_money = nullptr;
    lxw_format *m_percent = nullptr;
};

// How a column is written: by its field name, and a column the name leaves as text by its
// display format, so that the amounts, figures and percentages of any grid stay numbers the
// spreadsheet can add up.
ExportFieldClass columnClass(const GridColumn &column)
{
    const ExportFieldClass byName = exportFieldClass(column.field);
    if (byName != ExportFieldClass::Text || column.lookup || column.checkMark || !format::isNumericFormat(column.format))
        return byName;
    if (column.format.contains(QLatin1Char('%')))
        return ExportFieldClass::Percentage;
    if (column.format.contains(QStringLiteral("￥")))
        return ExportFieldClass::Money;
    return ExportFieldClass::Plain;
}

// Title lines, the header of the visible columns, one row per record and, under a grid with a
// footer, the footer's texts and totals as the last row.
void writeGrid(const SheetWriter &writer, const QStringList &titleLines, int titles, DataGrid &grid)
{
    for (int i = 0; i < titles; ++i)
        writer.text(i, 0, titleLines.at(i));

    QList<int> columns;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            columns << c;
    const int headerRow = titles;
    for (int k = 0; k < columns.size(); ++k)
        writer.text(headerRow, k, grid.column(columns.at(k)).title);

    QList<ExportFieldClass> classes;
    for (const int c : std::as_const(columns))
        classes << columnClass(grid.column(c));
    const int rows = grid.rowCountOfResult(true);
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns.size(); ++k) {
            const int c = columns.at(k);
            // Text cells as the grid shows them: names for codes, "√" for a ticked box.
            const QVariant value = classes.at(k) == ExportFieldClass::Text ? QVariant(grid.displayText(r, c))
                                                                           : grid.value(r, c);
            writer.cell(headerRow + 1 + r, k, classes.at(k), value);
        }
    }

    if (!grid.footerVisible())
        return;
    const int footerRow = headerRow + 1 + rows;
    for (int k = 0; k < columns.size(); ++k) {
        const GridColumn &column = grid.column(columns.at(k));
        const std::optional<double> total = grid.footerValue(columns.at(k));
        if (column.footer == FooterKind::Text)
            writer.text(footerRow, k, column.footerText);
        else if (column.footer == FooterKind::Count && total)
            writer.cell(footerRow, k, ExportFieldClass::Plain, *total);
        else if (column.footer == FooterKind::Sum && total)
            writer.cell(footerRow, k, classes.at(k) == ExportFieldClass::Text ? ExportFieldClass::Plain : classes.at(k),
                        *total);
    }
}

} // namespace

ExportFieldClass exportFieldClass(const QString &fieldName)
{
    static const QStringList plain{
        QStringLiteral("QCSL"), QStringLiteral("SL1"), QStringLiteral("SL2"), QStringLiteral("SL3"),
        QStringLiteral("JHSL"), QStringLiteral("DBSL"), QStringLiteral("DLSL"), QStringLiteral("DCSL"),
        QStringLiteral("DRSL"), QStringLiteral("PFSL"), QStringLiteral("LSSL"), QStringLiteral("TZSL"),
        QStringLiteral("JTSL"), QStringLiteral("YRSL"), QStringLiteral("YCSL"), QStringLiteral("PTSL"),
        QStringLiteral("LTSL"), QStringLiteral("XHSL"), QStringLiteral("XTSL"), QStringLiteral("DTSL"),
        QStringLiteral("QMSL"), QStringLiteral("SL"), QStringLiteral("SL_S"), QStringLiteral("SL_B"),
        QStringLiteral("SL_C"), QStringLiteral("ZK"),
    };
    static const QStringList money{
        QStringLiteral("JE"), QStringLiteral("JE_S"), QStringLiteral("QCJE"), QStringLiteral("QMJE"),
        QStringLiteral("JE1"), QStringLiteral("JE2"), QStringLiteral("JE3"), QStringLiteral("JE4"),
        QStringLiteral("JE5"), QStringLiteral("JHJE"), QStringLiteral("DBJE"), QStringLiteral("DLJE"),
        QStringLiteral("DCJE"), QStringLiteral("DRJE"), QStringLiteral("PFJE"), QStringLiteral("LSJE"),
        QStringLiteral("TZJE"), QStringLiteral("DFDF"), QStringLiteral("WFZF"), QStringLiteral("WFDF"),
        QStringLiteral("JE_J"), QStringLiteral("CJ"), QStringLiteral("CJ_S"), QStringLiteral("CKJ"),
        QStringLiteral("DJ"), QStringLiteral("DJ_J"), QStringLiteral("DJ_S"),
    };
    static const QStringList percentage{
        QStringLiteral("SLL"), QStringLiteral("MLL"), QStringLiteral("JEL"), QStringLiteral("ZKL"),
    };
    if (plain.contains(fieldName) || fieldName.startsWith(QLatin1String("MC")))
        return ExportFieldClass::Plain;
    if (money.contains(fieldName))
        return ExportFieldClass::Money;
    if (percentage.contains(fieldName))
        return ExportFieldClass::Percentage;
    return ExportFieldClass::Text;
}

std::optional<QString> exportSheetName(const QString &titleLine)
{
    QString name = titleLine;
    name.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral("_"));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    name = name.left(31).trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return name;
}

std::optional<QString> ExportGridToExcel(AppContext &context, const QStringList &titleLines, int titleLineCount,
                                         DataGrid &grid)
{
    Prompter &prompter = context.prompter();
    const int titles = std::clamp(titleLineCount, 0, int(titleLines.size()));

    std::optional<QString> sheetName;
    if (titles > 0) {
        sheetName = exportSheetName(titleLines.first());
        if (!sheetName) {
            prompter.warn(FailureMessage);
            return std::nullopt;
        }
    }

    // The operator chooses the file, starting in the folder of the last export.
    const QString baseName = fileNamePart(titles > 0 ? titleLines.first() : QString());
    const QString suggested = QDir(lastExportFolder(context)).filePath(baseName + QStringLiteral(".xlsx"));
    const std::optional<QString> chosen = context.desktop().chooseSaveFile(
        grid.window(), QStringLiteral("导出到Excel"), suggested, QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (!chosen || chosen->trimmed().isEmpty())
        return std::nullopt;
    QString path = QFileInfo(*chosen).absoluteFilePath();
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".xlsx");
        // The dialog asked about the name as typed, not about the workbook of that name.
        if (QFileInfo::exists(path)
            && !prompter.confirmDestructive(QStringLiteral("导出到Excel"),
                                            QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path))))
            return std::nullopt;
    }
    if (QFileInfo(path).isDir() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        prompter.warn(FailureMessage);
        return std::nullopt;
    }
    rememberExportFolder(context, QFileInfo(path).absolutePath());

    // Written beside the chosen file first: a failed export never destroys a file that was there.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    {
        Workbook book(partial);
        lxw_worksheet *sheet = book.get()
            ? workbook_add_worksheet(book.get(), sheetName ? sheetName->toUtf8().constData() : nullptr)
            : nullptr;
        if (!sheet) {
            prompter.warn(FailureMessage);
            return std::nullopt;
        }
        const SheetWriter writer(book.get(), sheet);
        writeGrid(writer, titleLines, titles, grid);
        if (!book.save()) {
            QFile::remove(partial); // whatever part of it was written
            prompter.warn(FailureMessage);
            return std::nullopt;
        }
    }
    // One step that replaces a file of the same name (the dialog asked before).
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        prompter.warn(FailureMessage);
        return std::nullopt;
    }

    QString done = QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path));
    if (!context.desktop().openFile(path))
        done += QStringLiteral("\n（无法打开：%1）").arg(context.desktop().lastFailure());
    prompter.inform(done);
    return path;
}

} // namespace kirn
