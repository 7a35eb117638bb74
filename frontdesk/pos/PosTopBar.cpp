/*
 * Builds the top bar of the cashier's window for either mode and turns its button clicks into
 * signals; the bar runs no business logic itself. At the front desk it offers walk-in and member
 * bills and entry to bill modification. In bill modification it offers one red reopen button with
 * its hint. Both modes share the reopen button, the change label and the close button.
 */
#include "pos/PosTopBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kirn::frontdesk {
namespace {

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

PosTopBar::PosTopBar(PosMode mode, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The '&' in each caption gives the button its Alt shortcut.
    if (mode == PosMode::FrontDesk) {
        QPushButton *walkIn = button(QStringLiteral("SpeedButton10"), QStringLiteral("1散客开单&S"), this);
        QPushButton *member = button(QStringLiteral("SpeedButton3"), QStringLiteral("2会员开单&H"), this);
        m_modify = button(QStringLiteral("spedit"), QStringLiteral("进入修改单据&X"), this);
        connect(walkIn, &QPushButton::clicked, this, &PosTopBar::walkInBillRequested);
        connect(member, &QPushButton::clicked, this, &PosTopBar::memberBillRequested);
        for (QPushButton *b : {walkIn, member, m_modify})
            layout->addWidget(b);
    } else {
        // Same object name and signal as the front desk's modify button, so setReopenEnabled and
        // modifyRequested work in both modes.
        m_modify = button(QStringLiteral("spedit"), QStringLiteral("单击单据&X"), this);
        QPalette red = m_modify->palette();
        red.setColor(QPalette::ButtonText, Qt::red);
        m_modify->setPalette(red);
        layout->addWidget(m_modify);
        auto *hint = new QLabel(QStringLiteral("对于已经结帐的单据，单击【单击单据】重新打开后即可添加、取消服务\n"
                                               "确定修改完毕后按【保存单据】"),
                                this);
        hint->setObjectName(QStringLiteral("lblmodifyhint"));
        layout->addWidget(hint);
    }
    connect(m_modify, &QPushButton::clicked, this, &PosTopBar::modifyRequested);
    m_change = new QLabel(this);
    m_change->setObjectName(QStringLiteral("lblchange"));
    QFont large = m_change->font();
    large.setPointSize(16);
    large.setBold(true);
    m_change->setFont(large);
    QPalette red = m_change->palette();
    red.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    m_change->setPalette(red);
    QPushButton *close = button(QStringLiteral("SpeedButton8"), QStringLiteral("关闭&C"), this);
    connect(close, &QPushButton::clicked, this, &PosTopBar::closeRequested);
    // The stretch pushes the change label and the close button to the right edge.
    layout->addStretch();
    layout->addWidget(m_change);
    layout->addSpacing(24);
    layout->addWidget(close);
}

void PosTopBar::setReopenEnabled(bool enabled)
{
    m_modify->setEnabled(enabled);
}

void PosTopBar::showChange(const QString &change)
{
    // An empty amount clears the label rather than showing the bare prefix.
    m_change->setText(change.isEmpty() ? QString() : QStringLiteral("找零：") + change);
}

} // namespace kirn::frontdesk
