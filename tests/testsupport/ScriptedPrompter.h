#pragma once

#include "app/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
        // What happens in the world while the message is open (a card swapped, a clock moved).
        if (whileOpen)
            whileOpen(messages.last());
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
    std::function<void(const Message &)> whileOpen;
};

} // namespace kirn::test
