#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QHeaderView;

namespace kirn {

// The footer row of a DataGrid: one cell under every visible column, aligned with the column
// titles and following horizontal scrolling.
class GridFooter final : public QWidget
{
    Q_OBJECT

public:
    GridFooter(QHeaderView &columns, QWidget *parent);

    // Texts by column; numbers (sums, counts) are right-aligned.
    void setCells(const QStringList &texts, const QList<bool> &numeric);
    const QStringList &texts() const { return m_texts; }
    int preferredHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHeaderView &m_columns;
    QStringList m_texts;
    QList<bool> m_numeric;
};

} // namespace kirn
