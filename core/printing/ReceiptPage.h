#pragma once

#include <QList>
#include <QString>

namespace kirn {
struct SystemParameters;
}

// A receipt as a page of texts at fixed positions, in the units of a 203 dpi receipt printer:
// origin at the top left of the printable area, y growing downwards, 400 units across (about the
// printable width of 58 mm paper). Layouts build pages; a page output paints them.
namespace kirn::printing {

inline constexpr int UnitsPerInch = 203;
inline constexpr int ReceiptWidth = 400;
// The printed line of 76 mm paper (63.5 mm, as 76 mm receipt printers print).
inline constexpr int WideReceiptWidth = 508;

// The receipt papers, in millimetres across.
inline constexpr int NarrowPaperMm = 58;
inline constexpr int WidePaperMm = 76;

// Columns of a receipt are laid out by GBK width: at 9 points one GBK byte (half a Chinese
// character, one digit or letter) takes CellWidth units, so a text of n bytes needs n cells.
inline constexpr int CellWidth = 13;
// The pitch of the lines of 9-point text: rows this far apart never touch.
inline constexpr int LineHeight = 30;

// How many cells a line of `lineWidth` units holds. Digits are a little wider than half a
// character in the receipt font: half a cell is kept free at the end of the line for them.
constexpr int cellsAcross(int lineWidth) { return (lineWidth - CellWidth / 2) / CellWidth; }
// The x of a cell, counted from 0 at the left end of the line (x = 1, as the layouts start).
constexpr int cellX(int cell) { return 1 + cell * CellWidth; }

// The family every receipt asks for; painting maps it to the installed CJK font.
QString receiptFontFamily();

// Size in points and the style of one text.
struct TextStyle
{
    int pointSize = 9;
    bool bold = false;
    bool underline = false;

    static TextStyle plain(int pointSize) { return {pointSize, false, false}; }
    static TextStyle boldFace(int pointSize) { return {pointSize, true, false}; }
    static TextStyle boldUnderlined(int pointSize) { return {pointSize, true, true}; }

    bool operator==(const TextStyle &) const = default;
};

// One text drawn with its top-left corner at (x, y).
struct PositionedText
{
    int x = 0;
    int y = 0;
    QString family;
    int pointSize = 9;
    bool bold = false;
    bool underline = false;
    QString text;

    TextStyle style() const { return {pointSize, bold, underline}; }
    bool operator==(const PositionedText &) const = default;
};

// The page of one receipt, printed as one job.
struct ReceiptPage
{
    QString jobName;              // name of the print job in the printer's queue
    QList<PositionedText> texts;  // in the order the layout draws them
    int lineWidth = ReceiptWidth; // units across the printed line, centred on the paper
    int paperWidthMm = NarrowPaperMm; // the paper it is printed on (the printer's model)

    // Appends a text in the receipt family.
    void add(int x, int y, TextStyle style, const QString &text);
    // The largest y of any text, 0 for an empty page.
    int lowestY() const;
};

// The shop texts every receipt prints (system parameters, or the shop's own: ShopReceiptTexts.h).
struct ShopTexts
{
    QString name;     // SysShopName: the centred header
    QString tel;      // SysShopTel: after "预约电话:"
    QString address;  // SysShopAddress: after "店铺地址:"
    QString footer;   // SysPrintFootTtile: the footer line

    static ShopTexts fromParameters(const SystemParameters &parameters);
    bool operator==(const ShopTexts &) const = default;
};

// x that centres a text of `unitsPerByte` units per GBK byte on a line of `lineWidth` units
// (400 unless given): (lineWidth - unitsPerByte * bytes) div 2, truncated toward zero;
// negative for long texts.
int centredX(const QString &text, int unitsPerByte, int lineWidth = ReceiptWidth);

// A new page carrying the header of every receipt: the shop name, size 10 bold underlined, at
// y = 1, centred at 15 units per GBK byte on the page's line (400 units unless given).
ReceiptPage pageWithShopHeader(const QString &jobName, const QString &shopName, int lineWidth = ReceiptWidth);

} // namespace kirn::printing
