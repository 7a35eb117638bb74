/*
 * Two item delegates for grid cells: a combo box over a fixed list of texts, and a bounded spin
 * box for numbers. Both write to the model only when the edited value differs from what the cell
 * already holds.
 */
#include "GridEditors.h"

#include "ui/DisplayFormat.h"

#include <QComboBox>
#include <QDoubleSpinBox>

namespace kirn::members {

QWidget *PickListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("picklist"));
    combo->addItems(m_items);
    // activated fires on a user's choice, and commitData followed by closeEditor then ends the
    // edit at once. The const_cast is needed because createEditor is const while the signals are
    // not.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto *self = const_cast<PickListDelegate *>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void PickListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // A cell text that is not in the list gives index -1, so the combo opens with nothing
    // selected.
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void PickListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // With nothing selected, the cell is left as it was.
    if (combo->currentIndex() < 0)
        return;
    if (combo->currentText() != index.data(Qt::EditRole).toString())
        model->setData(index, combo->currentText(), Qt::EditRole);
}

QWidget *NumberDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setFrame(false);
    spin->setRange(m_minimum, m_maximum);
    spin->setDecimals(m_decimals);
    return spin;
}

void NumberDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // A cell with no number starts the editor at 0.
    static_cast<QDoubleSpinBox *>(editor)->setValue(format::toNumber(index.data(Qt::EditRole)).value_or(0.0));
}

void NumberDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *spin = static_cast<QDoubleSpinBox *>(editor);
    // interpretText takes in text still being typed before the value is read.
    spin->interpretText();
    const std::optional<double> old = format::toNumber(index.data(Qt::EditRole));
    // An empty or non-numeric cell always receives the value, even 0, while a number that has not
    // changed is not written again.
    if (!old || *old != spin->value())
        model->setData(index, spin->value(), Qt::EditRole);
}

} // namespace kirn::members
