#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace kirn {

// Everything the program asks of the desktop: helper programs, file choosers, opening files.
class Desktop
{
public:
    virtual ~Desktop() = default;
    virtual bool startCalculator() = 0;
    virtual bool startTextEditor() = 0;
    // Opens a document (help page, exported workbook) with the desktop's program for it.
    virtual bool openFile(const QString &path) = 0;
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
    std::optional<QString> chooseOpenFile(QWidget *parent, const QString &caption,
                                          const QString &filter) override;
    std::optional<QString> chooseSaveFile(QWidget *parent, const QString &caption,
                                          const QString &suggestedPath, const QString &filter) override;
    std::optional<QString> chooseFolder(QWidget *parent, const QString &caption) override;
    QString documentsFolder() const override;
};

} // namespace kirn
