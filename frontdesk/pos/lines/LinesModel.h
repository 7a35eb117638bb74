#pragma once

#include <QAbstractTableModel>
#include <QList>

namespace kirn::frontdesk {

class Bill;
class LineColumns;
class LineKind;

// The lines of one kind of the current bill as its grid shows and edits them: rows and
// editing come from the kind, the columns from its column sets in order. A refused edit leaves
// the line as the bill holds it.
class LinesModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit LinesModel(LineKind &kind, QObject *parent = nullptr);

    // The bill whose lines are shown; nullptr shows none. The bill must outlive its showing.
    void setBill(Bill *bill);
    Bill *bill() const { return m_bill; }
    // Call after the bill's lines changed outside the model (a line added or removed).
    void reload();
    // The field shown in a column.
    QString field(int column) const;

    // A double-click on the field of a line: true when the cell opened for editing.
    bool unlock(int row, const QString &field);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // A line edit went through: the bill's totals changed and its header was saved.
    void billChanged();

private:
    struct Column
    {
        LineColumns *set;
        QString field;
    };
    const Column *columnAt(int column) const;
    bool isOpen() const;

    LineKind &m_kind;
    QList<Column> m_columns;
    Bill *m_bill = nullptr;
};

} // namespace kirn::frontdesk
