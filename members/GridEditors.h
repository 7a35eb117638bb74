#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace kirn::members {

// Edits a grid cell by choosing one of a list of texts; the choice is committed as soon as it
// is made.
class PickListDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PickListDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    void setItems(const QStringList &items) { m_items = items; }
    const QStringList &items() const { return m_items; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QStringList m_items;
};

// Edits a number within a range with a fixed number of decimals (a percentage, an amount).
class NumberDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    NumberDelegate(double minimum, double maximum, int decimals, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), m_minimum(minimum), m_maximum(maximum), m_decimals(decimals)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    double m_minimum;
    double m_maximum;
    int m_decimals;
};

} // namespace kirn::members
