#include "app/Prompter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace kirn {
namespace {

struct ButtonChoice
{
    PromptAnswer answer;
    QMessageBox::StandardButton button;
    const char16_t *caption;
};

QList<ButtonChoice> buttonsOf(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return {{PromptAnswer::Ok, QMessageBox::Ok, u"确定"}};
    case PromptButtons::OkCancel:
        return {{PromptAnswer::Ok, QMessageBox::Ok, u"确定"}, {PromptAnswer::Cancel, QMessageBox::Cancel, u"取消"}};
    case PromptButtons::YesNo:
        return {{PromptAnswer::Yes, QMessageBox::Yes, u"是"}, {PromptAnswer::No, QMessageBox::No, u"否"}};
    case PromptButtons::SaveDiscardCancel:
        return {{PromptAnswer::Save, QMessageBox::Save, u"保存"},
                {PromptAnswer::Discard, QMessageBox::Discard, u"不保存"},
                {PromptAnswer::Cancel, QMessageBox::Cancel, u"取消"}};
    }
    return {};
}

// The desktop draws the caption in the title bar, beside the window's icon and its buttons, in a
// font of its own, usually larger and bold. A box no wider than its text cuts a caption longer
// than the text ("软…"); this is the width that shows it whole.
int titleBarWidth(const QString &caption, const QFont &font)
{
    constexpr int IconAndButtons = 160;
    QFont title = font;
    title.setBold(true);
    title.setPointSizeF(font.pointSizeF() * 1.25);
    return QFontMetrics(title).horizontalAdvance(caption) + IconAndButtons;
}

} // namespace

PromptAnswer Prompter::affirmative(PromptButtons buttons)
{
    return buttonsOf(buttons).first().answer;
}

PromptAnswer Prompter::safe(PromptButtons buttons)
{
    return buttonsOf(buttons).last().answer;
}

PromptAnswer MessageBoxPrompter::present(const Prompt &prompt)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(prompt.caption);
    box.setText(prompt.text);
    switch (prompt.kind) {
    case PromptKind::Information: box.setIcon(QMessageBox::Information); break;
    case PromptKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptKind::Error: box.setIcon(QMessageBox::Critical); break;
    case PromptKind::Question: box.setIcon(QMessageBox::Question); break;
    }
    const QList<ButtonChoice> choices = buttonsOf(prompt.buttons);
    for (const ButtonChoice &choice : choices) {
        QPushButton *button = box.addButton(choice.button);
        button->setText(QString::fromUtf16(choice.caption));
        if (choice.answer == prompt.defaultAnswer)
            box.setDefaultButton(button);
    }
    // Escape and the close box answer with the last button (Cancel or No, or OK alone).
    box.setEscapeButton(box.button(choices.last().button));
    // The message box sizes itself to its text and buttons; a row of the title's width under
    // them keeps the caption whole.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(prompt.caption, box.font()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    for (const ButtonChoice &choice : choices)
        if (clicked && clicked == box.button(choice.button))
            return choice.answer;
    return choices.last().answer;
}

} // namespace kirn
