#pragma once

#include <QLabel>
#include <QPixmap>

namespace kirn::members {

// A member's photo: the picture of a file scaled into the box, nothing for no file, and a
// clear placeholder text when the file cannot be loaded as a picture. Clicking it (while it is
// enabled) asks for another file.
class PictureBox final : public QLabel
{
    Q_OBJECT
public:
    enum class State { Empty, Shown, Unreadable };

    explicit PictureBox(QWidget *parent = nullptr);

    // Shows the picture of the file; an empty path empties the box.
    void showPicture(const QString &path);
    State state() const { return m_state; }

    static QString unreadableText() { return QStringLiteral("照片无法打开"); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showScaled();

    State m_state = State::Empty;
    QPixmap m_picture;
};

} // namespace kirn::members
