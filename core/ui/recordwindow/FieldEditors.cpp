#include "ui/recordwindow/FieldEditors.h"

#include "text/Gbk.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>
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
    if (gbk::byteLength(input) > m_maxBytes) {
        input = gbk::truncateToBytes(input, m_maxBytes);
        pos = std::min<int>(pos, input.size());
    }
    return Acceptable;
}

NumberEdit::NumberEdit(Kind kind, QWidget *parent)
    : QLineEdit(parent)
    , m_kind(kind)
{
    QValidator *validator = nullptr;
    if (kind == Kind::Integer) {
        validator = new QIntValidator(0, std::numeric_limits<int>::max(), this);
    } else {
        auto *decimal = new QDoubleValidator(0, 1e12, 4, this);
        decimal->setNotation(QDoubleValidator::StandardNotation);
        decimal->setLocale(QLocale::c());
        validator = decimal;
    }
    setValidator(validator);
}

QVariant NumberEdit::number() const
{
    const QString t = text().trimmed();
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
    if (!value.isValid() || value.isNull() || value.toString().isEmpty()) {
        clear();
        return;
    }
    if (m_kind == Kind::Integer)
        setText(QString::number(value.toLongLong()));
    else
        setText(QString::number(value.toDouble(), 'g', 15));
}

LookupComboBox::LookupComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &LookupComboBox::valueChanged);
}

bool LookupComboBox::load(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return false;
    QList<QPair<QString, QString>> choices;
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
    return i < 0 ? QVariant(QMetaType::fromType<QString>()) : itemData(i);
}

void LookupComboBox::setValue(const QVariant &value)
{
    const int i = (value.isNull() || !value.isValid()) ? -1 : findData(value.toString());
    setCurrentIndex(i);
}

} // namespace kirn
