#include "text/Money.h"

#include "ui/DisplayFormat.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kirn::money {
namespace {

// Beyond this many yuan the amount times 10^8 no longer fits a double's 53-bit mantissa, and
// the binary error is far below a cent anyway.
constexpr double PreciseLimit = 9.0e7;

} // namespace

double roundToCent(double yuan)
{
    if (!std::isfinite(yuan))
        return yuan;
    if (std::fabs(yuan) >= PreciseLimit)
        return std::round(yuan * 100.0) / 100.0;
    // First settle the binary noise at the sixth decimal (0.285 * 100 is 28.499999999999996),
    // then round the cents half away from zero.
    const double micro = std::round(yuan * 1.0e8) / 1.0e6;
    return std::round(micro) / 100.0;
}

bool sameCents(double a, double b)
{
    return std::llround(roundToCent(a) * 100.0) == std::llround(roundToCent(b) * 100.0);
}

} // namespace kirn::money

namespace kirn {
namespace {

// Cents beyond this cannot come from a double without losing whole cents.
constexpr double LargestCents = 9.0e15;

// A number of cents that carries binary noise (4994.999999999999 for 49.95 yuan), rounded to
// whole cents half away from zero after the noise below a millionth of a cent is settled.
std::int64_t settledCents(double cents)
{
    if (std::fabs(cents) < LargestCents / 1.0e6)
        cents = std::round(cents * 1.0e6) / 1.0e6;
    return std::int64_t(std::round(cents));
}

} // namespace

std::optional<Money> Money::fromYuanChecked(double yuan)
{
    if (!std::isfinite(yuan))
        return std::nullopt;
    const double rounded = money::roundToCent(yuan);
    const double cents = rounded * 100.0;
    if (std::fabs(cents) >= LargestCents)
        return std::nullopt;
    return Money(std::int64_t(std::llround(cents)));
}

Money Money::fromYuan(double yuan)
{
    return fromYuanChecked(yuan).value_or(Money());
}

Money Money::percent(double percentage) const
{
    return scaled(percentage / 100.0);
}

Money Money::scaled(double ratio) const
{
    if (!std::isfinite(ratio))
        return Money();
    // The ratio in its shortest decimal form first: 0.333 is taken as 333/1000, not as the
    // binary value just below it.
    const double exact = double(m_cents) * ratio;
    if (!std::isfinite(exact) || std::fabs(exact) >= LargestCents)
        return Money();
    return Money(settledCents(exact));
}

std::vector<Money> Money::split(const std::vector<std::int64_t> &weights) const
{
    std::vector<Money> parts(weights.size());
    if (weights.empty())
        return parts;
    std::vector<std::int64_t> used(weights.size());
    std::transform(weights.begin(), weights.end(), used.begin(), [](std::int64_t w) { return std::max<std::int64_t>(w, 0); });
    __int128 total = 0;
    for (std::int64_t w : used)
        total += w;
    if (total == 0) {
        std::fill(used.begin(), used.end(), 1);
        total = __int128(used.size());
    }
    const bool negative = m_cents < 0;
    const __int128 amount = negative ? -__int128(m_cents) : __int128(m_cents);
    std::vector<__int128> remainders(used.size());
    __int128 given = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        const __int128 share = amount * used[i];
        parts[i] = Money(std::int64_t(share / total));
        remainders[i] = share % total;
        given += share / total;
    }
    // The cents left over go to the largest remainders, earlier parts first on a tie.
    std::vector<size_t> order(used.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    for (size_t k = 0; given < amount; ++k, ++given)
        parts[order[k % order.size()]].m_cents += 1;
    if (negative)
        for (Money &part : parts)
            part.m_cents = -part.m_cents;
    return parts;
}

std::vector<Money> Money::split(const std::vector<Money> &weights) const
{
    std::vector<std::int64_t> cents(weights.size());
    std::transform(weights.begin(), weights.end(), cents.begin(), [](Money m) { return m.cents(); });
    return split(cents);
}

std::vector<Money> Money::splitEvenly(int parts) const
{
    return split(std::vector<std::int64_t>(size_t(std::max(parts, 0)), 1));
}

QString Money::toPlainText() const
{
    const std::int64_t whole = m_cents / 100;
    const int fraction = int(std::abs(m_cents % 100));
    const QString sign = m_cents < 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(std::abs(whole)) + QLatin1Char('.') + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

QString Money::toDisplayText() const
{
    return format::number(format::moneyFormat(), toYuan());
}

Money::Parsed Money::parse(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {std::nullopt, ParseProblem::Empty};
    // Plain decimal numbers only: no exponents, no "inf" or "nan", no thousands separators.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    bool ok = false;
    const double value = decimal.match(text).hasMatch() ? QLocale::c().toDouble(text, &ok) : 0;
    if (!ok || !std::isfinite(value))
        return {std::nullopt, ParseProblem::NotANumber};
    const std::optional<Money> amount = fromYuanChecked(value);
    if (!amount)
        return {std::nullopt, ParseProblem::TooLarge};
    if (amount->isNegative())
        return {std::nullopt, ParseProblem::Negative};
    if (amount->cents() > MaxTypedYuan * 100)
        return {std::nullopt, ParseProblem::TooLarge};
    return {*amount, std::nullopt};
}

} // namespace kirn
