#pragma once

#include "app/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kirn::test {

// Records every message and answers from a queue (OK/Yes when the queue is empty).
class ScriptedPrompter final : public Prompter
{
public:
    struct Message
    {
        PromptKind kind;
        QString caption;
        QString text;
        PromptButtons buttons;
    };

    PromptAnswer ask(PromptKind kind, const QString &caption, const QString &text,
                     PromptButtons buttons) override
    {
        messages.append({kind, caption, text, buttons});
        if (!answers.isEmpty())
            return answers.takeFirst();
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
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
