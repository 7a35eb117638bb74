/*
 * A small modal dialog that asks for a code: a prompt label, one line edit, and OK and Cancel
 * buttons wired to accept and reject. The static ask() builds it on the stack, sets the prompt,
 * centres it, runs it modally and returns the typed text only when the dialog was accepted.
 */
#include "ui/recordwindow/TFmfind.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kirn {

TFmfind::TFmfind(QWidget *parent)
    : QDialog(parent)
    , m_label(new QLabel(QStringLiteral("输入代码："), this))
    , m_edit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TFmfind"));
    setWindowTitle(QStringLiteral("代码查找"));
    m_label->setObjectName(QStringLiteral("Label1"));
    m_edit->setObjectName(QStringLiteral("Edit1"));

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, OK accepts the dialog when Enter is pressed in the edit.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(m_label);
    // The stretch factor of 1 gives the edit all the spare width of the row, and the label keeps
    // its natural size.
    row->addWidget(m_edit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

void TFmfind::setPrompt(const QString &prompt)
{
    // An empty prompt keeps the label text set in the constructor, so callers with no prompt of
    // their own get the default.
    if (!prompt.isEmpty())
        m_label->setText(prompt);
}

QString TFmfind::text() const
{
    return m_edit->text();
}

std::optional<QString> TFmfind::ask(QWidget *parent, const QString &prompt)
{
    TFmfind dialog(parent);
    dialog.setPrompt(prompt);
    // Sizing first makes rect() the real size of the dialog, which the centring below relies on.
    dialog.adjustSize();
    // The dialog is centred in the primary screen's available area, not over the parent; with no
    // primary screen it keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is returned as typed, not trimmed, so an accepted empty edit gives an empty string
    // rather than nullopt.
    return dialog.text();
}

} // namespace kirn
