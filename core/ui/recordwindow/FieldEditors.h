#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>
#include <QVariant>

class QSqlDatabase;

namespace kirn {

// Keeps a text within a width measured in GBK bytes (a Chinese character counts 2): whatever is
// typed or pasted beyond the width is cut off at a character boundary.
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

// A number bound to a database column: an empty edit stands for NULL, so a column that was
// never set stays empty instead of becoming 0.
class NumberEdit final : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant number READ number WRITE setNumber USER true)
public:
    enum class Kind { Integer, Decimal };
    NumberEdit(Kind kind, QWidget *parent = nullptr);

    QVariant number() const;
    void setNumber(const QVariant &value);

private:
    Kind m_kind;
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

signals:
    void valueChanged();
};

} // namespace kirn
