#pragma once

#include <QString>

namespace kirn {

enum class PromptKind { Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, SaveDiscardCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No, Save, Discard };

// One message box: what it says, which buttons it offers and which one Enter presses.
struct Prompt
{
    PromptKind kind = PromptKind::Information;
    QString caption;
    QString text;
    PromptButtons buttons = PromptButtons::Ok;
    PromptAnswer defaultAnswer = PromptAnswer::Ok;
};

// Every message box and confirmation of the program goes through this interface.
class Prompter
{
public:
    virtual ~Prompter() = default;
    // Shows the prompt and returns the button chosen; closing the box counts as the last
    // (Cancel or No) button.
    virtual PromptAnswer present(const Prompt &prompt) = 0;

    static QString applicationTitle() { return QStringLiteral("软件提示"); }
    // The question asked before a window with unsaved edits goes away.
    static QString unsavedEditsQuestion() { return QStringLiteral("数据已修改，是否保存？"); }

    // The first button of a set: OK, Yes or Save.
    static PromptAnswer affirmative(PromptButtons buttons);
    // The button that changes nothing: OK for a plain message, else Cancel or No.
    static PromptAnswer safe(PromptButtons buttons);

    // A box whose default button is the first one (OK, Yes or Save).
    PromptAnswer ask(PromptKind kind, const QString &caption, const QString &text, PromptButtons buttons)
    {
        return present({kind, caption, text, buttons, affirmative(buttons)});
    }

    // Plain messages carry the application title and one OK button.
    void inform(const QString &text) { ask(PromptKind::Information, applicationTitle(), text, PromptButtons::Ok); }
    void warn(const QString &text) { ask(PromptKind::Warning, applicationTitle(), text, PromptButtons::Ok); }
    void error(const QString &text) { ask(PromptKind::Error, applicationTitle(), text, PromptButtons::Ok); }
    // OK/Cancel or Yes/No confirmation; true for OK or Yes.
    bool confirm(const QString &caption, const QString &text,
                 PromptButtons buttons = PromptButtons::OkCancel,
                 PromptKind kind = PromptKind::Question)
    {
        return isAffirmative(ask(kind, caption, text, buttons));
    }
    // A confirmation whose OK or Yes destroys data (deleting, clearing): No or Cancel is the
    // default button, so Enter never destroys anything.
    bool confirmDestructive(const QString &caption, const QString &text,
                            PromptButtons buttons = PromptButtons::YesNo,
                            PromptKind kind = PromptKind::Question)
    {
        return isAffirmative(present({kind, caption, text, buttons, safe(buttons)}));
    }
    // 保存 / 不保存 / 取消 before unsaved edits would be lost; Save is the default button.
    PromptAnswer askToSaveEdits(const QString &caption = QStringLiteral("系统提示"))
    {
        return ask(PromptKind::Question, caption, unsavedEditsQuestion(), PromptButtons::SaveDiscardCancel);
    }

private:
    static bool isAffirmative(PromptAnswer a) { return a == PromptAnswer::Ok || a == PromptAnswer::Yes; }
};

// Production prompter: modal QMessageBox over the active window.
class MessageBoxPrompter final : public Prompter
{
public:
    PromptAnswer present(const Prompt &prompt) override;
};

} // namespace kirn
