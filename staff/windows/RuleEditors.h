#pragma once

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

#include <functional>

namespace kirn::staff {

// (text shown, value stored)
using Choices = QList<QPair<QString, QString>>;

// Edits a cell of the rule grid by choosing from a list; the list may depend on the row (the
// services or the service types, by what the rule applies to). The choice is committed as soon
// as it is made.
class ChoiceDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using ChoicesOf = std::function<Choices(const QModelIndex &)>;
    ChoiceDelegate(ChoicesOf choices, QObject *parent) : QStyledItemDelegate(parent), m_choices(std::move(choices)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    ChoicesOf m_choices;
};

// Edits the value of a rule: 0 to 100000 with two decimals.
class RuleValueDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace kirn::staff
