#pragma once

#include "commission/CommissionRules.h"

#include <QAbstractTableModel>
#include <QHash>

#include <vector>

namespace kirn::staff {

// The commission table as the rule window edits it: one row per rule, its fields under the
// column names of the table (and TargetName, the name of the service or type, read only). The
// edit values are the stored codes, an empty text standing for "every level" and "either".
// Changing what a rule applies to clears what no longer fits it: the code when the rule no
// longer names a service, goods or type, the role, 指定 and payment (and the amount per unit) of
// a card-sale or top-up rule, the role and 指定 of a goods rule (a goods line has only its
// seller).
class CommissionRuleModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Target, Code, TargetName, Level, RoleColumn, Designated, Payment, Mode, Value, ColumnCount };

    explicit CommissionRuleModel(QObject *parent = nullptr);

    void setRules(const std::vector<CommissionRule> &rules);
    const std::vector<CommissionRule> &rules() const { return m_rules; }
    // The names shown for service, service-type, goods and goods-type codes.
    void setNames(const QHash<QString, QString> &services, const QHash<QString, QString> &serviceTypes,
                  const QHash<QString, QString> &goods = {}, const QHash<QString, QString> &goodsTypes = {});

    // A new rule at the end (every service, every level, the stylist, 指定 and payment either,
    // percent, 0); its row.
    int appendRule();
    void removeRule(int row);

    // Whether the rows differ from what was last set (an edit, an addition or a deletion).
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void modifiedChanged(bool modified);

private:
    QString nameOf(const CommissionRule &rule) const;

    std::vector<CommissionRule> m_rules;
    QHash<QString, QString> m_services;
    QHash<QString, QString> m_types;
    QHash<QString, QString> m_goods;
    QHash<QString, QString> m_goodsTypes;
    bool m_modified = false;
};

} // namespace kirn::staff
