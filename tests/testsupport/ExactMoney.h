#pragma once

// Exact comparison of amounts. QCOMPARE on doubles forgives the binary noise that rounding to
// the cent must remove (it takes 0.30000000000000004 for 0.3), so amounts are compared here bit
// for bit against the literal the test states.

#include "text/Money.h"

#include <QString>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace kirn::test {

// An amount in yuan as the tests state it (38, 46.4), as the program's money value.
inline Money yuan(double amount)
{
    return Money::fromYuan(amount);
}

// The amount compared: a double as it is, a money value as its yuan (exact to the cent).
inline double amountOf(double amount)
{
    return amount;
}
inline double amountOf(const Money &amount)
{
    return amount.toYuan();
}

// "0.30000000000000004 is not exactly 0.29999999999999999": both values with every digit.
inline QString inexactAmount(double actual, double expected)
{
    return QStringLiteral("%1 is not exactly %2")
        .arg(QString::number(actual, 'g', 17), QString::number(expected, 'g', 17));
}

// An amount as the grids and labels show it ("￥#,##0.00": "￥12,345.60", "￥-0.50"), written
// out here from its cents, not by the program's formatter whose output it checks.
inline QString yuanText(double amount)
{
    const long long cents = std::llround(amount * 100);
    const long long whole = std::llabs(cents) / 100;
    QString digits = QString::number(whole);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return QStringLiteral("￥%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(), digits)
        .arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
}

} // namespace kirn::test

// Fails the test unless `actual` is exactly the double `expected` (a literal amount such as
// 901.8 stands for the nearest double, which is what an amount rounded to the cent is).
#define KIRN_COMPARE_EXACT(actual, expected)                                                       \
    do {                                                                                           \
        const double kirnActual_ = ::kirn::test::amountOf(actual);                                 \
        const double kirnExpected_ = ::kirn::test::amountOf(expected);                             \
        QVERIFY2(kirnActual_ == kirnExpected_,                                                     \
                 qPrintable(::kirn::test::inexactAmount(kirnActual_, kirnExpected_)));             \
    } while (false)

// Fails the test unless the two amounts are the same number of cents and `actual` holds whole
// cents (a figure the program added up, against the same sum the test makes in its own order).
#define KIRN_COMPARE_CENTS(actual, expected)                                                       \
    do {                                                                                           \
        const double kirnActual_ = ::kirn::test::amountOf(actual);                                 \
        const double kirnExpected_ = ::kirn::test::amountOf(expected);                             \
        QVERIFY2(std::llround(kirnActual_ * 100) == std::llround(kirnExpected_ * 100)              \
                     && double(std::llround(kirnActual_ * 100)) / 100.0 == kirnActual_,            \
                 qPrintable(::kirn::test::inexactAmount(kirnActual_, kirnExpected_)));             \
    } while (false)
