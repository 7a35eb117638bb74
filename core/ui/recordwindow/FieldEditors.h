#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QValidator>
#include <QVariant>

class QSqlDatabase;

namespace kirn {

// Keeps a text within a width measured in GBK bytes (a Chinese character counts 2): whatever is
// typed or pasted beyond the width is cut off at a character boundary. A character without a GBK
// form (emoji, most scripts beyond Chinese) or a control character (a tab, a line break, NUL)
// cannot enter at all: the shop's texts are GBK, and one line holds one line.
class GbkWidthValidator final : public QValidator
{
    Q_OBJECT
public:
    GbkWidthValidator(int maxBytes, QObject *parent);
    State validate(QString &input, int &pos) const override;
    int maxBytes() const { return m_maxBytes; }

private:
    int m_maxBytes;
};

// Accepts a plain decimal number within [lowest, highest] with at most `decimals` places, as it
// is being typed: a text that can only grow out of the range (too large, a minus sign where
// nothing negative is allowed, too many places) is refused key by key.
class NumberValidator final : public QValidator
{
    Q_OBJECT
public:
    NumberValidator(double lowest, double highest, int decimals, QObject *parent);
    State validate(QString &input, int &pos) const override;

    double lowest() const { return m_lowest; }
    double highest() const { return m_highest; }

private:
    double m_lowest;
    double m_highest;
    int m_decimals;
};

// A number bound to a database column: an empty edit stands for NULL, so a column that was
// never set stays empty instead of becoming 0. Nothing negative can be typed unless the range
// is widened.
class NumberEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant number READ number WRITE setNumber USER true)
public:
    enum class Kind { Integer, Decimal };
    NumberEdit(Kind kind, QWidget *parent = nullptr);

    QVariant number() const;
    void setNumber(const QVariant &value);
    // What can be typed: integers from 0 up to the largest int, decimals from 0 with four places
    // unless set otherwise.
    void setRange(double lowest, double highest);
    double lowest() const;
    double highest() const;

private:
    Kind m_kind;
    NumberValidator *m_validator = nullptr;
};

// Discounts are percentages from 0 to 100, 100 meaning full price.
namespace discount {
inline constexpr double Lowest = 0;
inline constexpr double Highest = 100;
// A stored discount is acceptable when it is empty or within the bounds.
bool isAcceptable(const QVariant &value);
QString outOfRangeMessage();
} // namespace discount

// The edit of a discount: a decimal number from 0 to 100.
class DiscountEdit final : public NumberEdit
{
    Q_OBJECT
public:
    explicit DiscountEdit(QWidget *parent = nullptr);
};

// Edits a discount column of an editable grid in place with a DiscountEdit; a value outside the
// bounds never reaches the model.
class DiscountDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// A drop-down that stores one value (a code) while showing another (a name, or the code itself).
// A stored value missing from the list shows as no choice.
class LookupComboBox final : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    // Fills the list from a query whose first column is the stored value and whose second
    // (optional) column is the shown text. Keeps the current value where it is still listed.
    bool load(const QSqlDatabase &db, const QString &sql);
    void setChoices(const QList<QPair<QString, QString>> &choices);

    QVariant value() const;
    void setValue(const QVariant &value);
    // The text the list shows for a stored value; empty when the value is not listed.
    QString textOf(const QVariant &stored) const;

signals:
    void valueChanged();
};

} // namespace kirn
