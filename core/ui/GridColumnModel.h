#pragma once

#include "ui/DataGrid.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace kirn {

// Column of `model` whose field name is `field` (case-insensitive), or -1. SQL models are asked
// for their record; other models for their horizontal header texts.
int fieldColumn(const QAbstractItemModel &model, const QString &field);
// Field name of a model column (record field name of SQL models, header text otherwise).
QString fieldName(const QAbstractItemModel &model, int column);

// The model a DataGrid shows: the grid's columns picked by field name from the source model,
// row for row, with display formats, row colouring and editability applied. Rows are the
// source's rows, so a row number means the same in both models.
class GridColumnModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridColumnModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    bool describedColumns() const { return m_described; }
    GridColumn &column(int index) { return m_columns[index]; }

    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const { return m_source; }
    // Source column of a grid column, or -1 when the source has no such field.
    int sourceColumn(int column) const;

    void setRowColouring(RowPredicate predicate, const QColor &colour);
    void setEditable(bool editable);
    bool editable() const { return m_editable; }

    QVariant rawValue(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The grid's columns were rebuilt (new description or new source fields).
    void columnsRebuilt();

private:
    void connectSource();
    void resolveColumns();
    void beginSourceReset();
    void endSourceReset();
    QModelIndex sourceIndex(const QModelIndex &index) const;

    QPointer<QAbstractItemModel> m_source;
    QList<GridColumn> m_columns;
    QList<int> m_sourceColumns;
    bool m_described = false;
    bool m_resetting = false;
    bool m_editable = false;
    RowPredicate m_rowPredicate;
    QColor m_rowColour;
};

} // namespace kirn
