#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QComboBox;

namespace kirn::reports {

// "门店：" and a list of "全部门店" followed by the shop numbers (JMSID) that bills, issued cards
// and top-ups carry (with the shop's name where the chain gave it one), for a chain whose shops
// share one database. A single shop has nothing to choose: the filter then stays hidden and
// selects every shop.
class ShopFilter : public QWidget
{
    Q_OBJECT

public:
    explicit ShopFilter(QWidget *parent = nullptr);

    // Reads the shop numbers anew, keeping the chosen shop where it is still there. False (and
    // the reason in `error`) when the query fails; the list then offers every shop only.
    bool reload(const QSqlDatabase &db, QString *error);
    // The chosen shop number; empty for every shop.
    QString shop() const;
    // The chosen shop as the list shows it (its number, and its name where it has one).
    QString shopText() const;
    QComboBox *list() const { return m_list; }

    static QString allShopsText() { return QStringLiteral("全部门店"); }

private:
    QComboBox *m_list;
};

} // namespace kirn::reports
