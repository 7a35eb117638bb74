#include "windows/ShopFilter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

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

bool ShopFilter::reload(const QSqlDatabase &db, QString *error)
{
    const QString chosen = shop();
    QStringList shops;
    QSqlQuery q(db);
    const bool ok = q.exec(QStringLiteral("SELECT DISTINCT JMSID FROM Consume WHERE JMSID IS NOT NULL AND JMSID <> ''"
                                          " ORDER BY JMSID"));
    if (ok) {
        while (q.next())
            shops << q.value(0).toString();
    } else if (error) {
        *error = q.lastError().text();
    }
    m_list->clear();
    m_list->addItem(allShopsText(), QString());
    for (const QString &shop : std::as_const(shops))
        m_list->addItem(shop, shop);
    const int kept = m_list->findData(chosen);
    m_list->setCurrentIndex(kept < 0 ? 0 : kept);
    setVisible(shops.size() > 1);
    return ok;
}

QString ShopFilter::shop() const
{
    return isHidden() ? QString() : m_list->currentData().toString();
}

} // namespace kirn::reports
