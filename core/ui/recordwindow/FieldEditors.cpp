/*
 * Turns typed text into values a database column can take. Validators refuse or trim text key by
 * key. A NumberEdit maps between its text and a typed QVariant in which empty means null. A
 * DiscountDelegate puts a DiscountEdit into grid cells and writes back only what
 * discount::isAcceptable passes. LookupComboBox keeps stored codes as item data behind shown
 * texts, and a refill re-selects the code that was current.
 */
#include "ui/recordwindow/FieldEditors.h"

#include "text/Gbk.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>

namespace kirn {

GbkWidthValidator::GbkWidthValidator(int maxBytes, QObject *parent)
    : QValidator(parent)
    , m_maxBytes(maxBytes)
{
}

QValidator::State GbkWidthValidator::validate(QString &input, int &pos) const
{
    for (const QChar c : input) {
        // Control characters below space, and DEL, are refused outright rather than cut off.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return Invalid;
    }
    if (!gbk::canEncode(input))
        return Invalid;
    // Text that is too long is truncated in place rather than refused, so a paste keeps what fits,
    // and the cursor is clamped to the new end. For example, with maxBytes 4, "ab中文" (6 bytes)
    // becomes "ab中".
    if (gbk::byteLength(input) > m_maxBytes) {
        input = gbk::truncateToBytes(input, m_maxBytes);
        pos = std::min<int>(pos, input.size());
    }
    return Acceptable;
}

NumberValidator::NumberValidator(double lowest, double highest, int decimals, QObject *parent)
    : QValidator(parent)
    , m_lowest(lowest)
    , m_highest(highest)
    , m_decimals(decimals)
{
}

QValidator::State NumberValidator::validate(QString &input, int &) const
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return Intermediate;
    // With 2 decimals the pattern is ^-?\d*(\.\d{0,2})?$, so "12.345" is refused while "12." and
    // "." still match.
    const QString pattern = m_decimals > 0 ? QStringLiteral("^-?\\d*(\\.\\d{0,%1})?$").arg(m_decimals)
                                           : QStringLiteral("^-?\\d*$");
    if (!QRegularExpression(pattern).match(text).hasMatch())
        return Invalid;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative && m_lowest >= 0)
        return Invalid;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) // "-", "." or "-."
        return Intermediate;
    // More digits only move a value away from zero.
    if (value > m_highest)
        return Invalid;
    // A positive entry below the lowest bound may still grow into range: with lowest 10, "5" stays
    // Intermediate. A negative one can only fall further, so it is Invalid.
    if (value < m_lowest)
        return negative ? Invalid : Intermediate;
    return Acceptable;
}

NumberEdit::NumberEdit(Kind kind, QWidget *parent)
    : QLineEdit(parent)
    , m_kind(kind)
{
    // Default ranges are integers from 0 to INT_MAX and decimals from 0 to 1e12.
    if (kind == Kind::Integer)
        setRange(0, std::numeric_limits<int>::max());
    else
        setRange(0, 1e12);
}

void NumberEdit::setRange(double lowest, double highest)
{
    // Integers get zero decimal places and decimals get four. The old validator is deleted only
    // after the new one has replaced it on the edit.
    auto *validator = new NumberValidator(lowest, highest, m_kind == Kind::Integer ? 0 : 4, this);
    setValidator(validator);
    delete m_validator;
    m_validator = validator;
}

double NumberEdit::lowest() const
{
    // m_validator is never null here, because the constructor always goes through setRange.
    return m_validator->lowest();
}

double NumberEdit::highest() const
{
    return m_validator->highest();
}

namespace discount {

bool isAcceptable(const QVariant &value)
{
    // Null, invalid or blank counts as acceptable, so the column may stay empty. Text that does
    // not parse as a number is not acceptable.
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
        return true;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && d >= Lowest && d <= Highest;
}

QString outOfRangeMessage()
{
    return QStringLiteral("折扣只能在0到100之间（100表示不打折）!");
}

} // namespace discount

DiscountEdit::DiscountEdit(QWidget *parent)
    : NumberEdit(Kind::Decimal, parent)
{
    setRange(discount::Lowest, discount::Highest);
}

QVariant NumberEdit::number() const
{
    const QString t = text().trimmed();
    // Empty text, and text that does not parse, both come back as a null QVariant of the edit's
    // type rather than 0.
    if (t.isEmpty())
        return QVariant(m_kind == Kind::Integer ? QMetaType::fromType<int>() : QMetaType::fromType<double>());
    bool ok = false;
    if (m_kind == Kind::Integer) {
        const int n = t.toInt(&ok);
        return ok ? QVariant(n) : QVariant(QMetaType::fromType<int>());
    }
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(QMetaType::fromType<double>());
}

void NumberEdit::setNumber(const QVariant &value)
{
    // Null, invalid or empty values clear the edit.
    if (!value.isValid() || value.isNull() || value.toString().isEmpty()) {
        clear();
        return;
    }
    // Integers go through toLongLong, so a stored 3.0 shows as "3". Decimals use 15 significant
    // digits, so 12.5 shows as "12.5" without trailing zeros.
    if (m_kind == Kind::Integer)
        setText(QString::number(value.toLongLong()));
    else
        setText(QString::number(value.toDouble(), 'g', 15));
}

QWidget *DiscountDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return new DiscountEdit(parent);
}

void DiscountDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<DiscountEdit *>(editor)->setNumber(index.data(Qt::EditRole));
}

void DiscountDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QVariant value = static_cast<DiscountEdit *>(editor)->number();
    // An out-of-range value is dropped silently, and the model keeps its old value.
    if (discount::isAcceptable(value))
        model->setData(index, value, Qt::EditRole);
}

LookupComboBox::LookupComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // Every index change, including one made by setValue, is reported as valueChanged; setChoices
    // blocks it while it refills.
    connect(this, &QComboBox::currentIndexChanged, this, &LookupComboBox::valueChanged);
}

bool LookupComboBox::load(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // A failed query leaves the list as it was and returns false.
    if (!q.exec(sql))
        return false;
    QList<QPair<QString, QString>> choices;
    // With a single column, the stored value doubles as the shown text.
    const bool twoColumns = q.record().count() > 1;
    while (q.next()) {
        const QString stored = q.value(0).toString();
        choices.append({stored, twoColumns ? q.value(1).toString() : stored});
    }
    setChoices(choices);
    return true;
}

void LookupComboBox::setChoices(const QList<QPair<QString, QString>> &choices)
{
    // The current stored value is read before clearing and selected again afterwards, so a code
    // that is still listed stays chosen and a missing one ends with no selection. The blocker also
    // covers that final setValue, so a refill never emits valueChanged.
    const QVariant current = value();
    const QSignalBlocker blocker(this);
    clear();
    for (const auto &[stored, shown] : choices)
        addItem(shown, stored);
    setValue(current);
}

QVariant LookupComboBox::value() const
{
    const int i = currentIndex();
    // No selection reads as a null QString variant.
    return i < 0 ? QVariant(QMetaType::fromType<QString>()) : itemData(i);
}

void LookupComboBox::setValue(const QVariant &value)
{
    // Items are matched by their data as text, so a stored integer 7 finds the item stored as "7".
    const int i = (value.isNull() || !value.isValid()) ? -1 : findData(value.toString());
    setCurrentIndex(i);
}

QString LookupComboBox::textOf(const QVariant &stored) const
{
    if (stored.isNull() || !stored.isValid())
        return {};
    const int i = findData(stored.toString());
    return i < 0 ? QString() : itemText(i);
}

} // namespace kirn
