#pragma once

#include "ui/recordwindow/RecordWindow.h"

class QCheckBox;
class QTabWidget;

namespace kirn {

// Permission groups: a record window on PowerGroup whose rights texts are edited as check
// boxes, one per character, on one page per menu area.
class Tfm_powergroup final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfm_powergroup(AppContext &context, QWidget *parent = nullptr);

protected:
    void showRow(int row) override;
    void prepareRow() override;

private:
    struct Right
    {
        QCheckBox *box;
        bool stored; // written from the box (every box but the attendance box, whose character
                     // is kept as the row holds it)
    };
    struct Area
    {
        QString column;
        QList<Right> rights;
    };

    void addArea(const QString &column, const QString &page, bool pageShown, bool bulkButtons,
                 const QList<QPair<QString, QString>> &boxes);
    // The area's text: a character per box in its position; `stored` is the text the row holds.
    static QString rightsText(const Area &area, const QString &stored);

    QTabWidget *m_pages;
    QList<Area> m_areas;
};

} // namespace kirn
