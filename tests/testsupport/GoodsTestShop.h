#pragma once

#include "TestEnvironment.h"
#include "stock/StockBook.h"

#include <QtTest>

namespace kirn::test {

// The goods tests' shop: two goods types, three goods (G01 洗发水 with a barcode and a reorder
// level of 5, G02 染膏 without barcode or level, G03 护发素 never in stock, level 2), two
// employees (A01 in service, A02 not), and one stock-in JH00000001 on 2026-12-01 of 10 G01 at
// ￥10.00 and 4 G02 at ￥25.50 from 美源批发. Fails the running test when a step fails.
inline void addGoodsShop(TestEnvironment &env)
{
    QVERIFY(env.exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName) VALUES ('01', '洗护'), ('02', '染膏')"));
    QVERIFY(env.exec("INSERT INTO Goods (GoodsID, GoodsName, GoodsTypeID, GoodsUnit, GoodsBarcode, GoodsPrice, GoodsCost,"
                     " GoodsReorder, GoodsActive) VALUES"
                     " ('G01', '洗发水', '01', '瓶', '6901234567892', 68, 0, 5, 1),"
                     " ('G02', '染膏', '02', '支', NULL, 45, 0, 0, 1),"
                     " ('G03', '护发素', '01', '瓶', '', 58, 12.3, 2, 1)"));
    QVERIFY(env.exec("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES ('01', '发型师')"));
    QVERIFY(env.exec("INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID, EmployeeActive) VALUES"
                     " ('A01', '阿杰', '01', 1), ('A02', '小林', '01', 0)"));
    goods::StockDocument first{"2026-12-01", "美源批发", QString(), QString(),
                               {{"G01", 10, Money::fromCents(1000)}, {"G02", 4, Money::fromCents(2550)}}};
    const goods::StockOutcome outcome = goods::StockBook(env.context()).stockIn(first);
    QVERIFY2(outcome.done(), qPrintable(outcome.message));
}

} // namespace kirn::test
