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
            return {0, Empty.arg(label)};
        return {0, {}};
    }
    // Plain decimal numbers only: no exponents, no "inf" or "nan", no thousands separators.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    bool ok = false;
    const double value = decimal.match(typed).hasMatch() ? QLocale::c().toDouble(typed, &ok) : 0;
    if (!ok || !std::isfinite(value))
        return {0, NotANumber.arg(label, typed)};
    const double cents = money::roundToCent(value);
    if (cents < 0)
        return {0, Negative.arg(label)};
    if (cents > MaxCardAmount)
        return {0, TooLarge.arg(label, format::general(MaxCardAmount))};
    // -0 would print as "-0".
    return {cents == 0 ? 0.0 : cents, {}};
}

PointsInput parsePoints(const QString &label, const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {0, {}};
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    bool ok = false;
    const qlonglong value = whole.match(typed).hasMatch() ? typed.toLongLong(&ok) : 0;
    if (!ok)
        return {0, NotWholePoints.arg(label, typed)};
    if (value < 0)
        return {0, Negative.arg(label)};
    if (value > MaxPoints)
        return {0, TooManyPoints.arg(label).arg(MaxPoints)};
    return {int(value), {}};
}

bool isDateText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return form.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

double owedAfterTopUp(double owed, double net, double reward)
{
    if (owed <= 0)
        return money::roundToCent(owed);
    const double paid = net + reward;
    if (paid > owed)
        return 0;
    return money::roundToCent(owed - paid);
}

double debtSettled(double owed, double net, double reward)
{
    return money::roundToCent(money::roundToCent(owed) - owedAfterTopUp(owed, net, reward));
}

double balanceAfterTopUp(double balance, double net, double reward)
{
    return money::roundToCent(balance + net + reward);
}

} // namespace kirn::cards::rules
