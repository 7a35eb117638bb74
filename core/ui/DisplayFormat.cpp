/*
 * Turns cell values into display text. parse splits a numeric format into a literal prefix, digit
 * rules and a literal suffix, and splitDigits rounds the magnitude to the format's widest number
 * of decimals. number then trims, pads, groups and signs those digits before adding the literals.
 * Formats without placeholders go to general. display chooses between these paths for a grid cell
 * after reading the value through toNumber.
 */
#include "ui/DisplayFormat.h"

#include <QLocale>

#include <cfloat>
#include <cmath>

namespace kirn::format {

namespace {

bool isDigitPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// The parts of a numeric format.
struct Pattern
{
    QString prefix;
    QString suffix;
    bool thousands = false;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Traced on "#,##0.00": the placeholders run from index 0 to 7, so prefix and suffix are empty,
// and the point splits "#,##0" from "00". That gives grouping, one required integer digit and
// exactly two decimals. In "##%" the "%" becomes the suffix and there are no decimals.
Pattern parse(const QString &format)
{
    Pattern p;
    int first = -1;
    int last = -1;
    for (int i = 0; i < format.size(); ++i) {
        if (isDigitPlaceholder(format.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        p.prefix = format;
        return p;
    }
    // A decimal point right after the last placeholder belongs to the digits ("0." shows no
    // decimals but is no literal either).
    int end = last + 1;
    if (end < format.size() && format.at(end) == QLatin1Char('.'))
        ++end;
    // A point just before the first placeholder starts the decimals (".00").
    int start = first;
    if (start > 0 && format.at(start - 1) == QLatin1Char('.'))
        --start;
    p.prefix = format.left(start);
    p.suffix = format.mid(end);

    const QString digits = format.mid(start, end - start);
    const int point = digits.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? digits : digits.left(point);
    const QString decimalPart = point < 0 ? QString() : digits.mid(point + 1);
    // A comma anywhere in the integer part turns grouping on; its position is ignored, and groups
    // are always of three.
    p.thousands = integerPart.contains(QLatin1Char(','));
    p.minIntegerDigits = int(integerPart.count(QLatin1Char('0')));
    p.minDecimals = int(decimalPart.count(QLatin1Char('0')));
    // Each '#' after the point adds an optional decimal: "0.0#" shows one or two.
    p.maxDecimals = p.minDecimals + int(decimalPart.count(QLatin1Char('#')));
    return p;
}

// Whether a string of digits shows anything but zeros (checked for every formatted cell).
bool hasNonZeroDigit(const QString &digits)
{
    for (const QChar c : digits)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// Example: "1234567" has n = 7, so commas go before indices 1 and 4, giving "1,234,567".
QString groupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// Integer and decimal digits of |value| rounded half away from zero to `decimals` places.
// The tiny relative nudge keeps decimal halves such as 1.005 (stored as 1.00499...) rounding up.
void splitDigits(double magnitude, int decimals, QString *integerDigits, QString *decimalDigits)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = magnitude * scale;
    // Below 9e15 the scaled value stays under 2^53, where doubles hold every whole number exactly,
    // so the qint64 split is exact: 1234.5 at two decimals is 123450 units, giving "1234" and
    // "50".
    if (scaled < 9.0e15) {
        // Adding 0.5 before floor rounds halves upward, which is away from zero because the
        // magnitude passed in is never negative.
        const auto units = static_cast<qint64>(std::floor(scaled * (1.0 + 4 * DBL_EPSILON) + 0.5));
        const auto divisor = static_cast<qint64>(scale);
        *integerDigits = QString::number(units / divisor);
        *decimalDigits = decimals > 0
            ? QString::number(units % divisor).rightJustified(decimals, QLatin1Char('0'))
            : QString();
        return;
    }
    const QString text = QString::number(magnitude, 'f', decimals);
    const int point = int(text.indexOf(QLatin1Char('.')));
    *integerDigits = point < 0 ? text : text.left(point);
    *decimalDigits = point < 0 ? QString() : text.mid(point + 1);
}

} // namespace

// Texts are read with the C locale, so '.' is the decimal point whatever the user's locale.
// Infinite or NaN texts are rejected, and types such as bool or dates give nothing.
std::optional<double> toNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toDouble();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        bool ok = false;
        const double d = QLocale::c().toDouble(text, &ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return d;
    }
    default:
        return std::nullopt;
    }
}

bool isNumericFormat(const QString &format)
{
    for (const QChar c : format)
        if (isDigitPlaceholder(c))
            return true;
    return false;
}

QString number(const QString &format, double value)
{
    if (!isNumericFormat(format))
        return general(value);
    const Pattern p = parse(format);

    QString integerDigits;
    QString decimalDigits;
    // Rounds once at the widest decimals; the optional '#' places are trimmed afterwards.
    splitDigits(std::fabs(value), p.maxDecimals, &integerDigits, &decimalDigits);
    // Trailing zeros beyond the required decimals are dropped: "#.##" shows 2.50 as "2.5" and 1.00
    // as "1", with no point left.
    while (decimalDigits.size() > p.minDecimals && decimalDigits.endsWith(QLatin1Char('0')))
        decimalDigits.chop(1);
    if (integerDigits == QLatin1String("0") && p.minIntegerDigits > 1)
        integerDigits.clear();
    // At least one integer digit is kept, so ".00" shows 0.5 as "0.50".
    integerDigits = integerDigits.rightJustified(std::max(p.minIntegerDigits, 1), QLatin1Char('0'));
    if (p.thousands)
        integerDigits = groupThousands(integerDigits);

    // A value that rounds to nothing visible, such as -0.004 in "0.00", gets no minus sign.
    const bool zero = !hasNonZeroDigit(integerDigits) && !hasNonZeroDigit(decimalDigits);
    QString out;
    if (value < 0 && !zero)
        out += QLatin1Char('-');
    out += p.prefix + integerDigits;
    if (!decimalDigits.isEmpty())
        out += QLatin1Char('.') + decimalDigits;
    out += p.suffix;
    return out;
}

QString general(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Passing through 15 significant digits drops binary noise before the shortest form is taken.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    // Zero, negative zero included, is written as a plain "0".
    if (rounded == 0.0)
        return QStringLiteral("0");
    return QString::number(rounded, 'f', QLocale::FloatingPointShortest);
}

QString wholeNumber(double value)
{
    // The "0" format has one required integer digit and no decimals, so -2.5 shows as "-3".
    return number(QStringLiteral("0"), value);
}

QString display(const QString &format, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isNumericFormat(format)) {
        if (const auto n = toNumber(value))
            return number(format, *n);
        return value.toString();
    }
    // Without a numeric format, only Double and Float go through general; integers and texts keep
    // their own text.
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return general(value.toDouble());
    return value.toString();
}

} // namespace kirn::format
