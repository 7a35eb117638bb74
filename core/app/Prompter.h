#pragma once

#include <QString>

namespace kirn {

enum class PromptKind { Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Every message box and confirmation of the program goes through this interface.
class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(PromptKind kind, const QString &caption, const QString &text,
                             PromptButtons buttons) = 0;

    static QString applicationTitle() { return QStringLiteral("软件提示"); }

    // Plain messages carry the application title and one OK button.
    void inform(const QString &text) { ask(PromptKind::Information, applicationTitle(), text, PromptButtons::Ok); }
    void warn(const QString &text) { ask(PromptKind::Warning, applicationTitle(), text, PromptButtons::Ok); }
    void error(const QString &text) { ask(PromptKind::Error, applicationTitle(), text, PromptButtons::Ok); }
    // OK/Cancel or Yes/No confirmation; true for OK or Yes.
    bool confirm(const QString &caption, const QString &text,
                 PromptButtons buttons = PromptButtons::OkCancel,
                 PromptKind kind = PromptKind::Question)
    {
        const PromptAnswer a = ask(kind, caption, text, buttons);
        return a == PromptAnswer::Ok || a == PromptAnswer::Yes;
    }
};

// Production prompter: modal QMessageBox over the active window.
class MessageBoxPrompter final : public Prompter
{
public:
    PromptAnswer ask(PromptKind kind, const QString &caption, const QString &text,
                     PromptButtons buttons) override;
};

} // namespace kirn
