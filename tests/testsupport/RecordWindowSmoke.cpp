#include "RecordWindowSmoke.h"

#include "RecordWindowDriver.h"

#include <QtTest>

namespace kirn::test {
namespace {

int storedRows(const TestEnvironment &env, const SmokeCase &smoke)
{
    return env.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(smoke.table, smoke.keyField),
                      {smoke.key})
        .toInt();
}

void smoke(TestEnvironment &env, RecordWindow &window, const SmokeCase &smoke)
{
    RecordWindowDriver driver(window);
    QVERIFY(driver.open());
    QCOMPARE(window.mode(), RecordWindow::Mode::Browse);

    driver.run(RecordWindow::Action::Add);
    QCOMPARE(window.mode(), RecordWindow::Mode::Adding);
    for (const auto &[edit, text] : smoke.edits) {
        QVERIFY2(driver.edit(edit), qPrintable(edit));
        driver.type(edit, text);
    }
    if (smoke.beforeSave)
        smoke.beforeSave(window);
    driver.run(RecordWindow::Action::Save);
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(window.mode(), RecordWindow::Mode::Browse);
    QCOMPARE(storedRows(env, smoke), 1);

    window.grid()->selectRow(0);
    driver.find(smoke.key);
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(driver.text(smoke.edits.first().first), smoke.key);

    driver.run(RecordWindow::Action::Delete);
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("该代码是否真的要删除吗?")});
    QCOMPARE(storedRows(env, smoke), 0);
    env.prompter.clear();
}

} // namespace

void runRecordWindowSmoke(TestEnvironment &env, RecordWindow &window, const SmokeCase &smokeCase)
{
    smoke(env, window, smokeCase);
}

} // namespace kirn::test
