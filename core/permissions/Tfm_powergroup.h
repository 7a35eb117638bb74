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
        bool stored; // part of the stored text (every box but the attendance box)
    };
    struct Area
    {
        QString column;
        QList<Right> rights;
    };

    void addArea(const QString &column, const QString &page, bool pageShown, bool bulkButtons,
                 const QList<QPair<QString, QString>> &boxes);
    static QString rightsText(const Area &area);

    QTabWidget *m_pages;
    QList<Area> m_areas;
};

} // namespace kirn
