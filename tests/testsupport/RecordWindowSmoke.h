#pragma once

#include "TestEnvironment.h"
#include "ui/recordwindow/RecordWindow.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>

namespace kirn::test {

// One round through a real record window: open it, add a row by typing into its edits, save,
// find the row by its code and read back every field typed (in the window and in the stored
// row), delete it. The test fails (QTest's current test) at the first step that goes wrong.
struct SmokeCase
{
    QString table;
    QString keyField;
    QString key;
    QList<QPair<QString, QString>> edits; // edit object name -> text typed, key edit first
    std::function<void(RecordWindow &)> beforeSave; // choices that are not typed
    // Edits whose text is kept in another form (a password stored shifted): edit object name ->
    // the form the window shows and the row holds.
    QMap<QString, QString> keptAs;
};

void runRecordWindowSmoke(TestEnvironment &env, RecordWindow &window, const SmokeCase &smoke);

} // namespace kirn::test
