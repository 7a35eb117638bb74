#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Display formats of the grids and reports.
//
// A numeric format is a literal prefix, a digit pattern and a literal suffix, as in
// "￥#,##0.00", "￥###,###.##", "##%", "0.00" or "#,##0.00":
//   '0'  a digit that is always shown (leading or trailing zero where the number has none);
//   '#'  a digit shown only where the number has one;
//   ','  in the integer part: thousands separated by commas;
//   '.'  the decimal point; the digits after it give the decimals (rounded half away from zero).
// '%' is a literal: "##%" shows 85 as "85%". A negative number carries its sign in front of the
// whole text ("-￥5.00"). The integer part shows at least one digit ("￥0", "0.5").
namespace kirn::format {

// The one money format of every screen, sheet and receipt total: "￥1,234.50".
inline QString moneyFormat() { return QStringLiteral("￥#,##0.00"); }

// Number of a value: numeric values as they are, texts that read as a number; nothing for
// empty, null or non-numeric values.
std::optional<double> toNumber(const QVariant &value);

// A number in a numeric format; an empty format gives the general form.
QString number(const QString &format, double value);

// The shortest general decimal form, at most 15 significant digits, no exponent and no
// trailing zeros: 38 -> "38", 26.6 -> "26.6", 0.1 + 0.2 -> "0.3".
QString general(double value);

// A whole number, rounded half away from zero: 2.5 -> "3".
QString wholeNumber(double value);

// Text of a cell: null is empty; with a format, numbers are formatted and anything else is
// shown as it is; without one, fractional numbers take the general form.
QString display(const QString &format, const QVariant &value);

// Whether the text is a numeric format (has at least one digit placeholder).
bool isNumericFormat(const QString &format);

} // namespace kirn::format
