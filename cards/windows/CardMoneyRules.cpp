/*
 * Turns what the operator types into amounts, points and dates, and works out how a top-up splits
 * between the member's debt and balance. parseAmount and parsePoints each trim the text and check
 * its form with a regular expression before converting. They then check the sign and the upper
 * limit in that order, so the first problem found is the one reported. The top-up functions are
 * plain arithmetic on Money, and debtSettled is derived from owedAfterTopUp, so the two always
 * agree.
 */
#include "windows/CardMoneyRules.h"

#include "text/Money.h"
#include "ui/DisplayFormat.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace kirn::cards::rules {
namespace {

const QString NotANumber = QStringLiteral("%1“%2”不是有效的金额，请重新输入");
const QString Negative = QStringLiteral("%1不能为负数");
const QString TooLarge = QStringLiteral("%1不能超过%2元");
const QString Empty = QStringLiteral("%1不能为空");
const QString NotWholePoints = QStringLiteral("%1“%2”不是有效的整数，请重新输入");
const QString TooManyPoints = QStringLiteral("%1不能超过%2");

} // namespace

AmountInput parseAmount(const QString &label, const QString &text, Blank blank)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        if (blank == Blank::Refused)
            return {Money(), Empty.arg(label)};
        return {Money(), {}};
    }
    // Plain decimal numbers only: no exponents, no "inf" or "nan", no thousands separators.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    bool ok = false;
    // The pattern is checked first, so QLocale::c() never sees exponents or words. A text that
    // fails it leaves ok false and is refused as not a number: "1e5" fails, while "12." and ".5"
    // pass.
    const double value = decimal.match(typed).hasMatch() ? QLocale::c().toDouble(typed, &ok) : 0;
    if (!ok || !std::isfinite(value))
        return {Money(), NotANumber.arg(label, typed)};
    // Beyond the card's limit before it is rounded: a number past what cents in 64 bits hold is
    // refused as too large, not taken for nothing.
    const std::optional<Money> amount = std::fabs(value) <= 2 * MaxCardAmount ? Money::fromYuanChecked(value) : std::nullopt;
    // A negative value is refused only when it stays negative after conversion. -5 is refused
    // here, and a negative too large to convert is refused as negative, not as too large.
    if (value < 0 && (!amount || amount->isNegative()))
        return {Money(), Negative.arg(label)};
    // Reached with no amount only for a positive value over twice MaxCardAmount, or one the
    // checked conversion refused.
    if (!amount || amount->toYuan() > MaxCardAmount)
        return {Money(), TooLarge.arg(label, format::general(MaxCardAmount))};
    // -0.001 rounds to nothing and is taken as 0.
    return {*amount, {}};
}

PointsInput parsePoints(const QString &label, const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {0, {}};
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    bool ok = false;
    // toLongLong refuses a number past the 64-bit range, so a very long digit string is reported
    // as not a whole number rather than as too many points.
    const qlonglong value = whole.match(typed).hasMatch() ? typed.toLongLong(&ok) : 0;
    if (!ok)
        return {0, NotWholePoints.arg(label, typed)};
    if (value < 0)
        return {0, Negative.arg(label)};
    // The message is filled in two steps, label first and then the int limit.
    if (value > MaxPoints)
        return {0, TooManyPoints.arg(label).arg(MaxPoints)};
    return {int(value), {}};
}

bool isDateText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern enforces the exact form with leading zeros; QDate then rejects impossible days
    // such as a 30th of February.
    return form.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

Money owedAfterTopUp(Money owed, Money net, Money reward)
{
    // A zero or negative debt is returned unchanged. With owed 50, net 30 and reward 10 the result
    // is 10; with net 60 it is 0.
    if (owed <= Money())
        return owed;
    const Money paid = net + reward;
    if (paid > owed)
        return Money();
    return owed - paid;
}

Money debtSettled(Money owed, Money net, Money reward)
{
    // With owed 50 and 70 paid in, owedAfterTopUp gives 0, so 50 is settled; with no debt nothing
    // is settled.
    return owed - owedAfterTopUp(owed, net, reward);
}

Money balanceAfterTopUp(Money balance, Money net, Money reward)
{
    // The whole of net and reward is added, whatever debt the same top-up settles.
    return balance + net + reward;
}

} // namespace kirn::cards::rules
