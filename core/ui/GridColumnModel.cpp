/*
 * Presents a source model through the grid's own column list. resolveColumns matches each
 * GridColumn to a source column by field name, and sourceIndex maps a grid cell to the same row in
 * that column. data layers formats, tick marks, lookups, row colours and alignment over the source
 * values. Structural source changes become one reset here, with m_resetting pairing the begin and
 * end calls. Top-level row inserts, removals and data changes are forwarded directly.
 */
#include "ui/GridColumnModel.h"

#include "db/Database.h"
#include "ui/DisplayFormat.h"

#include <QSqlQueryModel>
#include <QSqlRecord>

namespace kirn {

int fieldColumn(const QAbstractItemModel &model, const QString &field)
{
    if (const auto *sql = qobject_cast<const QSqlQueryModel *>(&model)) {
        const QSqlRecord record = sql->record();
        for (int i = 0; i < record.count(); ++i)
            if (record.fieldName(i).compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    for (int i = 0; i < model.columnCount(); ++i)
        if (fieldName(model, i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString fieldName(const QAbstractItemModel &model, int column)
{
    if (const auto *sql = qobject_cast<const QSqlQueryModel *>(&model))
        return sql->record().fieldName(column);
    return model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

GridColumnModel::GridColumnModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridColumnModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    // An empty list means no description: the columns are then rebuilt from the source's fields on
    // every source change.
    m_described = !columns.isEmpty();
    m_columns = columns;
    resolveColumns();
    endResetModel();
    // Emitted after the reset ends, so listeners see the new column count.
    emit columnsRebuilt();
}

void GridColumnModel::setSourceModel(QAbstractItemModel *model)
{
    if (model == m_source)
        return;
    beginResetModel();
    // Drops every connection from the old source, the lambdas included, since they all use this
    // model as context.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = model;
    if (m_source)
        connectSource();
    resolveColumns();
    endResetModel();
    emit columnsRebuilt();
}

void GridColumnModel::connectSource()
{
    QAbstractItemModel *s = m_source;
    // Resets, layout changes, row moves and every column change become a full reset, because they
    // can reorder rows or move fields, and the column mapping must be looked up again.
    connect(s, &QAbstractItemModel::modelAboutToBeReset, this, &GridColumnModel::beginSourceReset);
    connect(s, &QAbstractItemModel::modelReset, this, &GridColumnModel::endSourceReset);
    connect(s, &QAbstractItemModel::layoutAboutToBeChanged, this, &GridColumnModel::beginSourceReset);
    connect(s, &QAbstractItemModel::layoutChanged, this, &GridColumnModel::endSourceReset);
    connect(s, &QAbstractItemModel::rowsAboutToBeMoved, this, &GridColumnModel::beginSourceReset);
    connect(s, &QAbstractItemModel::rowsMoved, this, &GridColumnModel::endSourceReset);
    connect(s, &QAbstractItemModel::columnsAboutToBeInserted, this, &GridColumnModel::beginSourceReset);
    connect(s, &QAbstractItemModel::columnsInserted, this, &GridColumnModel::endSourceReset);
    connect(s, &QAbstractItemModel::columnsAboutToBeRemoved, this, &GridColumnModel::beginSourceReset);
    connect(s, &QAbstractItemModel::columnsRemoved, this, &GridColumnModel::endSourceReset);
    connect(s, &QAbstractItemModel::columnsAboutToBeMoved, this, &GridColumnModel::beginSourceReset);
    connect(s, &QAbstractItemModel::columnsMoved, this, &GridColumnModel::endSourceReset);

    // Top-level row inserts and removals map one to one because rows are the source's rows. During
    // a source reset they are skipped, since the reset covers them and a nested begin would
    // unbalance the calls.
    connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid() && !m_resetting)
                    beginInsertRows({}, first, last);
            });
    connect(s, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
        if (!parent.isValid() && !m_resetting)
            endInsertRows();
    });
    connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid() && !m_resetting)
                    beginRemoveRows({}, first, last);
            });
    connect(s, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent) {
        if (!parent.isValid() && !m_resetting)
            endRemoveRows();
    });
    connect(s, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // Source column positions don't correspond to grid columns, so the changed rows
                // are reported across the full grid width: a change in rows 3 to 4 becomes cells
                // (3,0) to (4, last column).
                if (m_resetting || m_columns.isEmpty() || topLeft.parent().isValid())
                    return;
                // A change in one field can recolour the whole row.
                emit dataChanged(index(topLeft.row(), 0),
                                 index(bottomRight.row(), int(m_columns.size()) - 1), roles);
            });
    connect(s, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (m_resetting)
                    return;
                // Row headers pass through because row numbers match. Horizontal titles come from
                // m_columns, so any horizontal change is reported for all grid columns.
                if (orientation == Qt::Vertical)
                    emit headerDataChanged(orientation, first, last);
                else if (!m_columns.isEmpty())
                    emit headerDataChanged(orientation, 0, int(m_columns.size()) - 1);
            });
    // A reset with the columns re-resolved; rowCount and data return nothing while m_source is
    // null.
    connect(s, &QObject::destroyed, this, [this] {
        beginResetModel();
        resolveColumns();
        endResetModel();
        emit columnsRebuilt();
    });
}

void GridColumnModel::beginSourceReset()
{
    // A begin while a reset is already open is ignored, so overlapping source signals produce a
    // single reset.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void GridColumnModel::endSourceReset()
{
    if (!m_resetting)
        return;
    // The mapping is rebuilt before endResetModel, so views query the new columns.
    resolveColumns();
    m_resetting = false;
    endResetModel();
    // Columns shown without a description follow the source's fields.
    if (!m_described)
        emit columnsRebuilt();
}

void GridColumnModel::resolveColumns()
{
    // Without a description, one column is built from each source field name, in source order.
    if (!m_described) {
        m_columns.clear();
        if (m_source) {
            for (int i = 0; i < m_source->columnCount(); ++i) {
                const QString name = fieldName(*m_source, i);
                m_columns.append(GridColumn(name, name));
            }
        }
    }
    // m_sourceColumns stays parallel to m_columns: fields "JE" and "XX" against a source with
    // fields "id" and "je" give [1, -1].
    m_sourceColumns.clear();
    for (const GridColumn &c : std::as_const(m_columns))
        m_sourceColumns.append(m_source ? fieldColumn(*m_source, c.field) : -1);
}

int GridColumnModel::sourceColumn(int column) const
{
    return column >= 0 && column < m_sourceColumns.size() ? m_sourceColumns.at(column) : -1;
}

void GridColumnModel::setRowColouring(RowPredicate predicate, const QColor &colour)
{
    m_rowPredicate = std::move(predicate);
    m_rowColour = colour;
    // Only ForegroundRole is reported, over the whole grid; with no rows or columns nothing is
    // emitted.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void GridColumnModel::setEditable(bool editable)
{
    m_editable = editable;
}

QModelIndex GridColumnModel::sourceIndex(const QModelIndex &index) const
{
    if (!m_source || !index.isValid())
        return {};
    const int column = sourceColumn(index.column());
    // Row numbers pass through unchanged; a column whose field the source lacks gives an invalid
    // index.
    return column < 0 ? QModelIndex() : m_source->index(index.row(), column);
}

QVariant GridColumnModel::rawValue(int row, int column) const
{
    const QModelIndex source = sourceIndex(index(row, column));
    return source.isValid() ? source.data(Qt::EditRole) : QVariant();
}

int GridColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int GridColumnModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source)
        return {};
    const GridColumn &c = m_columns.at(index.column());
    const QModelIndex source = sourceIndex(index);
    switch (role) {
    case Qt::DisplayRole:
        if (!source.isValid())
            return {};
        // Display order of precedence: tick mark, then lookup, then the column's format.
        if (c.checkMark)
            return db::boolValue(source.data(Qt::EditRole)) ? QStringLiteral("√") : QString();
        if (c.lookup)
            return c.lookup(source.data(Qt::EditRole));
        return format::display(c.format, source.data(Qt::EditRole));
    case Qt::EditRole:
        return source.isValid() ? source.data(Qt::EditRole) : QVariant();
    case Qt::ForegroundRole:
        // The predicate sees the source row, and its colour overrides the source's own foreground;
        // rows it rejects keep the source's colour.
        if (m_rowPredicate && m_rowPredicate(GridRow(*m_source, index.row())))
            return m_rowColour;
        return source.isValid() ? source.data(role) : QVariant();
    case Qt::TextAlignmentRole:
        if (c.checkMark)
            return QVariant(Qt::AlignHCenter | Qt::AlignVCenter);
        if (format::isNumericFormat(c.format))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return source.isValid() ? source.data(role) : QVariant();
    default:
        return source.isValid() ? source.data(role) : QVariant();
    }
}

bool GridColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Going through flags makes read-only columns and a non-editable grid refuse writes before the
    // source is asked.
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    const QModelIndex source = sourceIndex(index);
    return source.isValid() && m_source->setData(source, value, role);
}

Qt::ItemFlags GridColumnModel::flags(const QModelIndex &index) const
{
    const QModelIndex source = sourceIndex(index);
    if (!source.isValid())
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    Qt::ItemFlags f = m_source->flags(source);
    // Editing needs the source's permission, the grid's editable switch and a column not marked
    // read-only.
    if (!m_editable || m_columns.at(index.column()).readOnly)
        f &= ~Qt::ItemIsEditable;
    return f;
}

QVariant GridColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_columns.at(section).title;
        return {};
    }
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

// Forwarding lazy fetching lets the source load more rows as the view scrolls; they then arrive
// through the forwarded row-insert signals.
bool GridColumnModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_source && m_source->canFetchMore({});
}

void GridColumnModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid() && m_source)
        m_source->fetchMore({});
}

} // namespace kirn
