#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kirn {

// Everything the program asks of the desktop: helper programs, file choosers, opening files.
// A start or an opening that fails leaves a Chinese text in lastFailure() that names what is
// missing, for the caller to show.
class Desktop
{
public:
    virtual ~Desktop() = default;
    virtual bool startCalculator() = 0;
    virtual bool startTextEditor() = 0;
    // Opens a document (help page, exported workbook) with the desktop's program for it.
    virtual bool openFile(const QString &path) = 0;
    // Why the last start or opening failed.
    virtual QString lastFailure() const = 0;
    virtual std::optional<QString> chooseOpenFile(QWidget *parent, const QString &caption,
                                                  const QString &filter) = 0;
    virtual std::optional<QString> chooseSaveFile(QWidget *parent, const QString &caption,
                                                  const QString &suggestedPath, const QString &filter) = 0;
    virtual std::optional<QString> chooseFolder(QWidget *parent, const QString &caption) = 0;
    // Folder that receives exported documents.
    virtual QString documentsFolder() const = 0;
};

class SystemDesktop final : public Desktop
{
public:
    bool startCalculator() override;
    bool startTextEditor() override;
    bool openFile(const QString &path) override;
    QString lastFailure() const override { return m_lastFailure; }
    std::optional<QString> chooseOpenFile(QWidget *parent, const QString &caption,
                                          const QString &filter) override;
    std::optional<QString> chooseSaveFile(QWidget *parent, const QString &caption,
                                          const QString &suggestedPath, const QString &filter) override;
    std::optional<QString> chooseFolder(QWidget *parent, const QString &caption) override;
    QString documentsFolder() const override;

    // The programs tried, in order, for the calculator and the text editor.
    static QStringList calculatorPrograms();
    static QStringList textEditorPrograms();

private:
    bool startFirstAvailable(const QString &what, const QStringList &programs);

    QString m_lastFailure;
};

} // namespace kirn
