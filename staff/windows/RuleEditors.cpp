/*
 * Two item delegates for the rule grid. ChoiceDelegate fills a combo box with (text, code) pairs
 * from a callback evaluated for the index each time an editor opens, selects the cell's current
 * code by matching item data, and writes the chosen code back. RuleValueDelegate edits the rule
 * value in a spin box. Both block the editor's signals while loading it, so filling an editor
 * never counts as a change.
 */
#include "windows/RuleEditors.h"

#include "commission/RuleChecks.h"

#include <QComboBox>
#include <QDoubleSpinBox>

namespace kirn::staff {

QWidget *ChoiceDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("ruleChoice"));
    // The list is built afresh each time an editor opens, so it follows the row's current target
    // and the latest catalog.
    for (const auto &[text, value] : m_choices(index))
        box->addItem(text, value);
    // activated fires only on a user's choice, not on setCurrentIndex, so commitData goes out at
    // once without waiting for the cell to be left; the const_cast is needed because createEditor
    // is const.
    connect(box, &QComboBox::activated, this, [this, box] {
        emit const_cast<ChoiceDelegate *>(this)->commitData(box);
    });
    return box;
}

void ChoiceDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = static_cast<QComboBox *>(editor);
    const QSignalBlocker quiet(box);
    // findData gives -1 when the stored code is not in the list, which leaves the box with nothing
    // selected.
    box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toString()));
}

void ChoiceDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = static_cast<QComboBox *>(editor);
    // With nothing selected nothing is written, so a stored code missing from the list stays as it
    // is.
    if (box->currentIndex() >= 0)
        model->setData(index, box->currentData(), Qt::EditRole);
}

QWidget *RuleValueDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QStringLiteral("ruleValue"));
    // The upper bound comes from the rule checks, so the editor cannot produce a value they would
    // reject for range.
    box->setRange(0, HighestRuleValue);
    box->setDecimals(2);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

void RuleValueDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = static_cast<QDoubleSpinBox *>(editor);
    const QSignalBlocker quiet(box);
    box->setValue(index.data(Qt::EditRole).toDouble());
}

void RuleValueDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = static_cast<QDoubleSpinBox *>(editor);
    // Takes in text typed but not yet parsed, so a number typed just before the commit is not
    // lost.
    box->interpretText();
    model->setData(index, box->value(), Qt::EditRole);
}

} // namespace kirn::staff
