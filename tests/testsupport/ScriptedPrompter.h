#pragma once

#include "app/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kirn::test {

// Records every message and answers from a queue (OK, Yes or Save when the queue is empty).
class ScriptedPrompter final : public Prompter
{
public:
    struct Message
    {
        PromptKind kind;
        QString caption;
        QString text;
        PromptButtons buttons;
        PromptAnswer defaultAnswer; // the button Enter would press
    };

    PromptAnswer present(const Prompt &prompt) override
    {
        messages.append({prompt.kind, prompt.caption, prompt.text, prompt.buttons, prompt.defaultAnswer});
        if (!answers.isEmpty())
            return answers.takeFirst();
        return affirmative(prompt.buttons);
    }

    void queue(PromptAnswer answer) { answers.append(answer); }
    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : messages)
            out << m.text;
        return out;
    }
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void clear() { messages.clear(); answers.clear(); }

    QList<Message> messages;
    QList<PromptAnswer> answers;
};

} // namespace kirn::test
