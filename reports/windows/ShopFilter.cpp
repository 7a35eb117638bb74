#include "windows/ShopFilter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <QVariant>

#include <algorithm>

namespace kirn::reports {

ShopFilter::ShopFilter(QWidget *parent)
    : QWidget(parent)
    , m_list(new QComboBox(this))
{
    m_list->setObjectName(QStringLiteral("cmbshop"));
    m_list->addItem(allShopsText(), QString());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("门店："), this));
    row->addWidget(m_list);
    row->addStretch();
    setVisible(false);
}

namespace {

// The shop numbers a table's records carry, in order. Each step asks the shop index for the next
// number only, so a table of years of records is not read row by row.
bool addShopsOf(const QSqlDatabase &db, const QString &table, QStringList *shops, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString after = QStringLiteral(""); // '' is no shop number, and NULL never compares greater
    for (;;) {
        q.prepare(QStringLiteral("SELECT min(JMSID) FROM %1 WHERE JMSID > COALESCE(?, '')").arg(table));
        q.addBindValue(after);
        if (!q.exec() || !q.next()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        if (q.value(0).isNull())
            return true;
        after = q.value(0).toString();
        if (!shops->contains(after))
            shops->append(after);
    }
}

// The names the chain gave its shops (Shop); the list shows them beside the numbers.
QHash<QString, QString> shopNames(const QSqlDatabase &db)
{
    QHash<QString, QString> names;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT ShopID, ShopName FROM Shop")))
        while (q.next())
            names.insert(q.value(0).toString(), q.value(1).toString().trimmed());
    return names;
}

} // namespace

bool ShopFilter::reload(const QSqlDatabase &db, QString *error)
{
    const QString chosen = shop();
    QStringList shops;
    // Bills, issued cards, top-ups and goods movements: the records whose figures the reports
    // show by shop.
    bool ok = true;
    for (const char *table : {"Consume", "ICcard", "Card_AddReduce", "GoodsMove"})
        ok = ok && addShopsOf(db, QLatin1String(table), &shops, error);
    if (!ok)
        shops.clear();
    std::sort(shops.begin(), shops.end());
    const QHash<QString, QString> names = ok ? shopNames(db) : QHash<QString, QString>();
    m_list->clear();
    m_list->addItem(allShopsText(), QString());
    for (const QString &shop : std::as_const(shops)) {
        const QString name = names.value(shop);
        m_list->addItem(name.isEmpty() ? shop : shop + QLatin1Char(' ') + name, shop);
    }
    const int kept = m_list->findData(chosen);
    m_list->setCurrentIndex(kept < 0 ? 0 : kept);
    setVisible(shops.size() > 1);
    return ok;
}

QString ShopFilter::shop() const
{
    return isHidden() ? QString() : m_list->currentData().toString();
}

QString ShopFilter::shopText() const
{
    return shop().isEmpty() ? allShopsText() : m_list->currentText();
}

} // namespace kirn::reports
