#pragma once

#include "app/Desktop.h"

#include <QStringList>
#include <QTemporaryDir>

namespace kirn::test {

// Records what the program asks of the desktop and answers file choosers from queued paths.
// With `failure` set, starting a program or opening a file fails with that text.
class RecordingDesktop final : public Desktop
{
public:
    bool startCalculator() override { calls << QStringLiteral("calculator"); return failure.isEmpty(); }
    bool startTextEditor() override { calls << QStringLiteral("editor"); return failure.isEmpty(); }
    bool openFile(const QString &path) override { opened << path; return failure.isEmpty(); }
    QString lastFailure() const override { return failure; }
    std::optional<QString> chooseOpenFile(QWidget *, const QString &, const QString &) override
    {
        return takeChoice();
    }
    std::optional<QString> chooseSaveFile(QWidget *, const QString &, const QString &suggestedPath,
                                          const QString &) override
    {
        suggestedPaths << suggestedPath;
        return takeChoice();
    }
    std::optional<QString> chooseFolder(QWidget *, const QString &) override { return takeChoice(); }
    QString documentsFolder() const override { return m_documents.path(); }

    // An empty text stands for a cancelled chooser.
    QStringList choices;
    QStringList calls;
    QStringList opened;
    QStringList suggestedPaths; // what each save chooser offered
    QString failure;

private:
    std::optional<QString> takeChoice()
    {
        if (choices.isEmpty())
            return std::nullopt;
        const QString c = choices.takeFirst();
        if (c.isEmpty())
            return std::nullopt;
        return c;
    }
    QTemporaryDir m_documents;
};

} // namespace kirn::test
