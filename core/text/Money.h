#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

// The one rounding rule of money. Amounts are kirn::Money (whole cents, below); yuan as a double
// appear only where the database, the card, a spreadsheet or a typed box is met, and are taken to
// the cent there by this rule, so a balance always equals the sum of its movements.
namespace kirn::money {

// The amount rounded to whole cents, halves away from zero, judged on the amount's shortest
// decimal form (0.285 gives 0.29 although its binary value lies just below). Infinities and NaN
// are returned as they are; callers refuse them before they get here.
double roundToCent(double yuan);

// Whether two amounts are the same number of cents.
bool sameCents(double a, double b);

} // namespace kirn::money

namespace kirn {

// An amount of money in whole cents. Operations, rules and models speak Money; yuan as a double
// appear only at the edges (database columns, card fields, display and typed input), converted
// there by fromYuan/toYuan, format and parse.
class Money
{
public:
    // The largest amount a typed input takes, in yuan (and the card's limit).
    static constexpr std::int64_t MaxTypedYuan = 10'000'000;

    constexpr Money() = default;
    static constexpr Money fromCents(std::int64_t cents) { return Money(cents); }
    // Yuan as the database or the card hold them, rounded to the cent by the one rule
    // (money::roundToCent). A value that is not a finite number, or beyond what 64 bits of
    // cents hold, gives nothing.
    static std::optional<Money> fromYuanChecked(double yuan);
    // As fromYuanChecked, for values known to be sane (a column the program wrote): anything
    // that is not a finite number reads as zero.
    static Money fromYuan(double yuan);

    constexpr std::int64_t cents() const { return m_cents; }
    // Yuan for the database and card edges: exact to the cent in its shortest decimal form.
    double toYuan() const { return double(m_cents) / 100.0; }

    constexpr bool isZero() const { return m_cents == 0; }
    constexpr bool isNegative() const { return m_cents < 0; }

    constexpr Money operator+(Money other) const { return Money(m_cents + other.m_cents); }
    constexpr Money operator-(Money other) const { return Money(m_cents - other.m_cents); }
    constexpr Money operator-() const { return Money(-m_cents); }
    constexpr Money &operator+=(Money other) { m_cents += other.m_cents; return *this; }
    constexpr Money &operator-=(Money other) { m_cents -= other.m_cents; return *this; }
    // A unit amount times a whole quantity (a line of 3 × ￥20.00).
    constexpr Money times(std::int64_t quantity) const { return Money(m_cents * quantity); }

    // The amount at a percentage (85 = 85 %), rounded to the cent half away from zero: the
    // discount and commission rule. Percentages are judged on their shortest decimal form, so
    // 33.3 % of ￥1.50 is ￥0.50 (49.95 cents), not one binary step below.
    Money percent(double percentage) const;
    // The amount times a ratio, rounded as percent() rounds (ratio 0.85 = percent(85)).
    Money scaled(double ratio) const;

    // The amount spread over shares in proportion to their weights, in whole cents that add up
    // to the amount exactly: each part takes its whole cents, the cents left over go one by one
    // to the parts with the largest remainders (earlier parts first on a tie). Weights are
    // amounts (a line's money) or counts (sessions); negative weights count as zero. All-zero
    // weights spread the amount evenly. An empty list of weights gives an empty list.
    std::vector<Money> split(const std::vector<std::int64_t> &weights) const;
    std::vector<Money> split(const std::vector<Money> &weights) const;
    // The amount in `parts` equal shares (the first shares take the odd cents).
    std::vector<Money> splitEvenly(int parts) const;

    constexpr auto operator<=>(const Money &) const = default;

    // The plain two-decimal form an edit shows and the database edge writes: "1234.50", "-0.05".
    QString toPlainText() const;
    // The one money format on screen and on paper: "￥1,234.50", "-￥0.05".
    QString toDisplayText() const;

    // What a typed amount reads as: a plain decimal number (an optional sign, digits and one
    // point; no exponent, separators or currency sign), rounded to the cent by the one rule
    // (12.345 reads as 12.35), from 0 to MaxTypedYuan. Leading and trailing blanks are ignored.
    enum class ParseProblem { Empty, NotANumber, Negative, TooLarge };
    struct Parsed;
    static Parsed parse(const QString &typed);

private:
    constexpr explicit Money(std::int64_t cents) : m_cents(cents) {}
    std::int64_t m_cents = 0;
};

struct Money::Parsed
{
    std::optional<Money> value;
    std::optional<ParseProblem> problem;
    bool ok() const { return value.has_value(); }
};

// Sum of amounts.
template <typename Range>
Money sumOf(const Range &amounts)
{
    Money total;
    for (const Money &m : amounts)
        total += m;
    return total;
}

} // namespace kirn
