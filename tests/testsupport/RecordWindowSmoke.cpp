/*
 * Runs one round trip through a record window against the test database: add a record by typing
 * into its edits, save it, find it again by its key, compare the edits and stored columns, then
 * delete it. Each step checks the window's mode, the prompts shown and the number of stored rows
 * with the key. The first failing QtTest check returns from smoke, so later steps do not run.
 */
#include "RecordWindowSmoke.h"

#include "RecordWindowDriver.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace kirn::test {
namespace {

int storedRows(const TestEnvironment &env, const SmokeCase &smoke)
{
    // Table and key field are put into the statement text; only the key is bound.
    return env.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(smoke.table, smoke.keyField),
                      {smoke.key})
        .toInt();
}

// Every column of the stored row, as text.
QStringList storedRow(const TestEnvironment &env, const SmokeCase &smoke)
{
    // An empty list when no row has the key.
    QSqlQuery q(env.db());
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(smoke.table, smoke.keyField));
    q.addBindValue(smoke.key);
    QStringList values;
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
    return values;
}

void smoke(TestEnvironment &env, RecordWindow &window, const SmokeCase &smoke)
{
    RecordWindowDriver driver(window);
    QVERIFY(driver.open());
    QCOMPARE(window.mode(), RecordWindow::Mode::Browse);

    driver.run(RecordWindow::Action::Add);
    QCOMPARE(window.mode(), RecordWindow::Mode::Adding);
    // Each edit must exist before typing into it, or the test fails naming it.
    for (const auto &[edit, text] : smoke.edits) {
        QVERIFY2(driver.edit(edit), qPrintable(edit));
        driver.type(edit, text);
    }
    if (smoke.beforeSave)
        smoke.beforeSave(window);
    driver.run(RecordWindow::Action::Save);
    // No prompt texts means saving raised no message.
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(window.mode(), RecordWindow::Mode::Browse);
    QCOMPARE(storedRows(env, smoke), 1);

    // A row is selected before Find, and the first edit is expected to show the key afterwards.
    window.grid()->selectRow(0);
    driver.find(smoke.key);
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(driver.text(smoke.edits.first().first), smoke.key);
    const QStringList row = storedRow(env, smoke);
    for (const auto &[edit, typed] : smoke.edits) {
        // keptAs gives the form an edit shows and stores when it differs from what was typed;
        // otherwise the typed text is expected.
        const QString kept = smoke.keptAs.value(edit, typed);
        QCOMPARE(driver.text(edit), kept);
        // Passes when any column of the stored row equals the kept text.
        QVERIFY2(row.contains(kept), qPrintable(QStringLiteral("%1: \"%2\" is not in the stored row %3")
                                                    .arg(edit, kept, row.join(QLatin1Char('|')))));
    }

    driver.run(RecordWindow::Action::Delete);
    // Deleting must show exactly this one confirmation and remove the row.
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("该代码是否真的要删除吗?")});
    QCOMPARE(storedRows(env, smoke), 0);
    // Cleared so the next case starts with no prompt texts.
    env.prompter.clear();
}

} // namespace

void runRecordWindowSmoke(TestEnvironment &env, RecordWindow &window, const SmokeCase &smokeCase)
{
    // A QtTest failure returns from smoke and is recorded for the running test function.
    smoke(env, window, smokeCase);
}

} // namespace kirn::test
