/*
 * Loads a picture file into the label, keeps the full-size picture and scales it into the box
 * again on each resize. The state tells an empty, shown and unreadable box apart.
 */
#include "PictureBox.h"

#include <QImageReader>
#include <QMouseEvent>

namespace kirn::members {

PictureBox::PictureBox(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(120, 140);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
}

void PictureBox::showPicture(const QString &path)
{
    // Cleared first, so a failed or empty load never leaves the previous photo showing.
    m_picture = QPixmap();
    clear();
    if (path.trimmed().isEmpty()) {
        m_state = State::Empty;
        return;
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_state = State::Unreadable;
        setText(unreadableText());
        return;
    }
    m_state = State::Shown;
    m_picture = QPixmap::fromImage(image);
    showScaled();
}

void PictureBox::showScaled()
{
    // An unreadable box keeps its text instead of a pixmap.
    if (m_state == State::Shown)
        setPixmap(m_picture.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        emit clicked();
    QLabel::mousePressEvent(event);
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Scales from the kept original, not from the shown pixmap, so repeated resizes lose no
    // detail.
    showScaled();
}

} // namespace kirn::members
