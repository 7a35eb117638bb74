#pragma once

#include "TestEnvironment.h"
#include "ui/recordwindow/RecordWindow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace kirn::test {

// One round through a real record window: open it, add a row by typing into its edits, save,
// find the row by its code, delete it. The test fails (QTest's current test) at the first step
// that goes wrong.
struct SmokeCase
{
    QString table;
    QString keyField;
    QString key;
    QList<QPair<QString, QString>> edits; // edit object name -> text typed, key edit first
    std::function<void(RecordWindow &)> beforeSave; // choices that are not typed
};

void runRecordWindowSmoke(TestEnvironment &env, RecordWindow &window, const SmokeCase &smoke);

} // namespace kirn::test
