#pragma once

#include "ui/recordwindow/RecordWindow.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace kirn {
class LookupComboBox;
class ShiftedPasswordEdit;
}

namespace kirn::members {

class PictureBox;

// Member records (table Member): personal data, password, level, photo and remark of the
// members the card sale created; a saved name is carried over to the member's bills and card
// sale in the same transaction.
class Tfmjc_member final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmjc_member(AppContext &context, QWidget *parent = nullptr);

    PictureBox *pictureBox() const { return m_picture; }

protected:
    void fillNewRow() override;
    bool checkRow() override;
    bool writeAlongsideRow(QString *error) override;
    bool mayDelete() override;
    void showRow(int row) override;
    void reloadLookups() override;
    void print() override;

private:
    QLineEdit *addLine(QWidget *page, const QString &objectName, const QString &field, int maxBytes);
    void choosePicture();

    QTabWidget *m_pages;
    QLineEdit *m_number;
    QLineEdit *m_name;
    LookupComboBox *m_level;
    ShiftedPasswordEdit *m_password;
    QLineEdit *m_birthday;
    QLineEdit *m_registered;
    QLineEdit *m_picturePath;
    QPlainTextEdit *m_memo;
    PictureBox *m_picture;
};

} // namespace kirn::members
