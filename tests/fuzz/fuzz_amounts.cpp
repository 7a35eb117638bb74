// The amount, points and date parsers on any text: an accepted amount is a whole number of
// cents within what a card holds, accepted points are whole and in range, an accepted date is a
// real calendar day in the fixed form; and the cent rounding stays within half a cent.

#include "FuzzTarget.h"

#include "text/Money.h"
#include "windows/CardMoneyRules.h"

#include <QDate>
#include <QString>

#include <cmath>
#include <cstring>

using namespace kirn;
using namespace kirn::cards;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    for (rules::Blank blank : {rules::Blank::IsZero, rules::Blank::Refused}) {
        const rules::AmountInput amount = rules::parseAmount(QStringLiteral("金额"), text, blank);
        if (amount.ok()) {
            FUZZ_CHECK(!amount.value.isNegative());
            FUZZ_CHECK(amount.value.cents() <= std::int64_t(rules::MaxCardAmount) * 100);
            FUZZ_CHECK(blank == rules::Blank::IsZero || !text.trimmed().isEmpty());
            // The card windows read a typed amount as every other money box does.
            const Money::Parsed typed = Money::parse(text);
            FUZZ_CHECK(!typed.ok() || *typed.value == amount.value);
        } else {
            FUZZ_CHECK(amount.value.isZero());
            FUZZ_CHECK(!amount.problem.isEmpty());
        }
    }

    const rules::PointsInput points = rules::parsePoints(QStringLiteral("积分"), text);
    if (points.ok())
        FUZZ_CHECK(points.value >= 0 && points.value <= rules::MaxPoints);

    if (rules::isDateText(text)) {
        FUZZ_CHECK(text.size() == 10);
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        FUZZ_CHECK(day.isValid());
        FUZZ_CHECK(day.toString(QStringLiteral("yyyy-MM-dd")) == text);
    }

    // The first eight bytes as a double, rounded to the cent.
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const double cents = money::roundToCent(value);
        if (std::isfinite(value)) {
            FUZZ_CHECK(std::isfinite(cents) || std::fabs(value) > 1e300);
            if (std::fabs(value) < 1e12) {
                // Half a cent; the binary noise settled at the sixth decimal of the cents first
                // (so that -0.12499999999854 rounds as the -0.125 it stands for); and the
                // double's own spacing at large amounts.
                FUZZ_CHECK(std::fabs(cents - value) <= 0.005 + 1e-8 + std::fabs(value) * 1e-15);
                FUZZ_CHECK(money::roundToCent(cents) == cents);
                FUZZ_CHECK(money::sameCents(cents, value));
            }
        }
    }
    return 0;
}
