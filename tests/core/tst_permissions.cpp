/*
 * Checks how operator permissions are read: one text per area, in which each 1-based position
 * grants or denies a right. It also checks a database lookup that finds an operator's power group.
 * Rows with missing text, missing characters, a group that no longer exists or no operator row at
 * all exercise the fallbacks, and a failing query must report its own error text.
 */
#include "TestEnvironment.h"
#include "permissions/Permissions.h"

#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;
using Area = OperatorPermissions::Area;

class TestPermissions : public QObject
{
    Q_OBJECT

private slots:
    // Only '0' denies. Positions past the end of the text, an empty text and any character other
    // than '0' all grant. For "0110", position 1 reads '0' and is denied, while position 2 reads
    // '1' and is granted.
    void characterRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("0110 pos1") << "0110" << 1 << false;
        QTest::newRow("0110 pos2") << "0110" << 2 << true;
        QTest::newRow("0110 pos3") << "0110" << 3 << true;
        QTest::newRow("0110 pos4") << "0110" << 4 << false;
        QTest::newRow("short 11 pos2") << "11" << 2 << true;
        QTest::newRow("short 11 pos3 missing enables") << "11" << 3 << true;
        QTest::newRow("short 11 pos5 missing enables") << "11" << 5 << true;
        QTest::newRow("empty enables") << "" << 1 << true;
        QTest::newRow("any other character enables") << "x" << 1 << true;
    }
    void characterRule()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(bool, allowed);
        // All seven texts are the same, so checking GG alone covers the rule.
        const auto p = OperatorPermissions::fromTexts({text, text, text, text, text, text, text});
        QCOMPARE(p.allows(Area::GG, position), allowed);
    }

    void lookup()
    {
        TestEnvironment env;
        // Group 01 sets only AA and GG, so the other areas stay null. Operator bert points at
        // group 99, which has no row.
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupAA, PowerGroupGG) VALUES ('01', '0110', '11')"));
        QVERIFY(env.exec("INSERT INTO Operator VALUES ('000001', 'anna', 'x', '01')"));
        QVERIFY(env.exec("INSERT INTO Operator VALUES ('000002', 'bert', 'x', '99')"));
        QString error;

        const auto anna = OperatorPermissions::lookup(env.db(), "anna", &error);
        QVERIFY(anna);
        QVERIFY(!anna->allows(Area::AA, 1));
        QVERIFY(anna->allows(Area::AA, 2));
        QVERIFY(anna->allows(Area::GG, 3));
        QVERIFY(anna->allows(Area::BB, 1)); // null text: every character missing

        // The group is gone: nothing is granted.
        const auto bert = OperatorPermissions::lookup(env.db(), "bert", &error);
        QVERIFY(bert);
        QVERIFY(!bert->allows(Area::BB, 1));
        QVERIFY(!bert->allows(Area::GG, 5));

        // No operator row (the built-in administrator): everything.
        const auto admin = OperatorPermissions::lookup(env.db(), QStringLiteral("超级用户"), &error);
        QVERIFY(admin);
        QVERIFY(admin->allows(Area::AA, 1));
        QVERIFY(admin->allows(Area::DD, 3));
    }

    void lookupFailureIsReported()
    {
        TestEnvironment env;
        QVERIFY(env.exec("DROP VIEW VW_getpower"));
        QString error;
        QVERIFY(!OperatorPermissions::lookup(env.db(), "anna", &error));
        // The statement's own failure, not the binding error of running it unprepared.
        QVERIFY2(error.contains(QStringLiteral("VW_getpower")), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("Parameter count mismatch")), qPrintable(error));
    }
};

// A core application is enough, since no widgets are shown.
QTEST_GUILESS_MAIN(TestPermissions)
#include "tst_permissions.moc"
