#pragma once

#include "TestEnvironment.h"

namespace kirn::test {

// A table GridRows(id, name, money, qty, rate) with `rows` rows for grid tests. Row i (from 1)
// holds name "顾客i", money i * 1.25 - 10 (negative for the first rows), qty i, rate i % 100.
inline bool createGridRows(TestEnvironment &env, int rows)
{
    return env.exec(QStringLiteral("CREATE TABLE GridRows (id INTEGER PRIMARY KEY, name TEXT, money REAL, "
                                   "qty INTEGER, rate REAL)"))
        && env.exec(QStringLiteral("INSERT INTO GridRows (id, name, money, qty, rate) "
                                   "WITH RECURSIVE n(i) AS (SELECT 1 WHERE ? > 0 "
                                   "UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                   "SELECT i, '顾客' || i, i * 1.25 - 10, i, i % 100 FROM n"),
                    {rows, rows});
}

inline double gridRowsMoneySum(int rows)
{
    double sum = 0;
    for (int i = 1; i <= rows; ++i)
        sum += i * 1.25 - 10;
    return sum;
}

} // namespace kirn::test
