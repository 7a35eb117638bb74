/*
 * Keeps a vector of commission rules as a flat Qt table, one row per rule and one column per
 * field, with a modified flag that setRules clears and each accepted edit, insertion or removal
 * sets. data hands out the stored codes for both display and edit; setData parses text back
 * through the codes helpers and refuses anything that does not parse. When the target changes,
 * setData clears the fields that no longer apply, and flags applies the same conditions so those
 * cells cannot be edited. The TargetName column is looked up from four name tables given by
 * setNames, which refreshes only that column.
 */
#include "windows/CommissionRuleModel.h"

#include "commission/RuleCodes.h"

#include <cmath>

namespace kirn::staff {
namespace {

// Header texts in column order: the index is the Column enum value, so these nine entries must
// keep the enum's order up to ColumnCount.
const char *const FieldNames[] = {"RuleTarget", "TargetCode", "TargetName", "EmployeeLevelID", "RuleRole",
                                  "Designated", "PayKind", "RuleMode", "RuleValue"};

// True for the targets that name one service, goods item or type by code; for any other target the
// Code column must stay empty and is not editable.
bool namesCode(RuleTarget t)
{
    return t == RuleTarget::Service || t == RuleTarget::ServiceType || t == RuleTarget::Goods
           || t == RuleTarget::GoodsType;
}

// Card-sale and top-up rules carry no role, 指定 or payment kind, and setData forces their mode to
// percent.
bool isCardBusiness(RuleTarget t)
{
    return t == RuleTarget::CardSale || t == RuleTarget::TopUp;
}

// An unset optional gives an empty string, the same text the editors store for "either".
template <typename T>
QString codeOrEmpty(const std::optional<T> &value)
{
    return value ? codes::of(*value) : QString();
}

} // namespace

CommissionRuleModel::CommissionRuleModel(QObject *parent) : QAbstractTableModel(parent) {}

// A reset rather than row signals, since the whole vector is replaced; the flag is cleared
// afterwards so a freshly loaded table counts as unmodified.
void CommissionRuleModel::setRules(const std::vector<CommissionRule> &rules)
{
    beginResetModel();
    m_rules = rules;
    endResetModel();
    setModified(false);
}

// Only the TargetName column is announced as changed, over all rows; the rules themselves are
// untouched, so the modified flag is left alone.
void CommissionRuleModel::setNames(const QHash<QString, QString> &services, const QHash<QString, QString> &serviceTypes,
                                   const QHash<QString, QString> &goods, const QHash<QString, QString> &goodsTypes)
{
    m_services = services;
    m_types = serviceTypes;
    m_goods = goods;
    m_goodsTypes = goodsTypes;
    if (!m_rules.empty())
        emit dataChanged(index(0, TargetName), index(rowCount() - 1, TargetName));
}

// Fields not set here keep CommissionRule's defaults; the returned index equals the old row count,
// e.g. 3 rules give row 3.
int CommissionRuleModel::appendRule()
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    CommissionRule rule;
    rule.target = RuleTarget::EveryService;
    rule.role = Role::Main;
    rule.mode = CommissionMode::Percent;
    m_rules.push_back(rule);
    endInsertRows();
    setModified(true);
    return row;
}

// An out-of-range row is ignored and leaves the flag as it was.
void CommissionRuleModel::removeRule(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rules.erase(m_rules.begin() + row);
    endRemoveRows();
    setModified(true);
}

// Emits only on a real transition, so listeners see each change of state once.
void CommissionRuleModel::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

// A flat table: any valid parent has no rows or columns under it.
int CommissionRuleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rules.size());
}

int CommissionRuleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Codes are trimmed before lookup; a code missing from its table, or a target that names no code,
// gives an empty name.
QString CommissionRuleModel::nameOf(const CommissionRule &rule) const
{
    if (rule.target == RuleTarget::Service)
        return m_services.value(rule.code.trimmed());
    if (rule.target == RuleTarget::ServiceType)
        return m_types.value(rule.code.trimmed());
    if (rule.target == RuleTarget::Goods)
        return m_goods.value(rule.code.trimmed());
    if (rule.target == RuleTarget::GoodsType)
        return m_goodsTypes.value(rule.code.trimmed());
    return {};
}

// Display and edit roles return the same raw codes; turning them into readable words is left to
// the grid's lookups.
QVariant CommissionRuleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const CommissionRule &rule = m_rules[index.row()];
    switch (index.column()) {
    case Target: return codes::of(rule.target);
    case Code: return rule.code;
    case TargetName: return nameOf(rule);
    case Level: return rule.levelId;
    case RoleColumn: return codeOrEmpty(rule.role);
    // Unset gives an empty string, true gives "1" and false gives "0", the same three texts
    // setData accepts for this column.
    case Designated: return rule.designated ? QString::number(*rule.designated ? 1 : 0) : QString();
    case Payment: return codeOrEmpty(rule.payKind);
    case Mode: return codes::of(rule.mode);
    case Value: return rule.value;
    default: return {};
    }
}

// Only EditRole writes. Every column is read as trimmed text except Value, which is read as a
// number.
bool CommissionRuleModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::EditRole)
        return false;
    CommissionRule &rule = m_rules[index.row()];
    const QString text = value.toString().trimmed();
    switch (index.column()) {
    // The new target is assigned before the later checks, so they look at it and not at the old
    // one; a target change can clear several fields at once.
    case Target: {
        const std::optional<RuleTarget> target = codes::targetFrom(text);
        if (!target)
            return false;
        // A service's or service type's code means nothing to a goods rule, and the other way.
        if (isGoodsTarget(*target) != isGoodsTarget(rule.target))
            rule.code.clear();
        rule.target = *target;
        if (!namesCode(rule.target))
            rule.code.clear();
        if (isCardBusiness(rule.target)) {
            rule.role.reset();
            rule.designated.reset();
            rule.payKind.reset();
            rule.mode = CommissionMode::Percent;
        }
        if (isGoodsTarget(rule.target)) {
            rule.role.reset();
            rule.designated.reset();
        }
        break;
    }
    // A non-empty code is refused for a target that names none; an empty code is always accepted,
    // so a code can be cleared.
    case Code:
        if (!namesCode(rule.target) && !text.isEmpty())
            return false;
        rule.code = text;
        break;
    // The level id is stored as given, without a check here; empty means every level.
    case Level:
        rule.levelId = text;
        break;
    // Empty text unsets the role (either); any other text must parse as a role code or the edit is
    // refused.
    case RoleColumn:
        if (!text.isEmpty() && !codes::roleFrom(text))
            return false;
        rule.role = text.isEmpty() ? std::nullopt : codes::roleFrom(text);
        break;
    // Only "", "0" and "1" are accepted: unset, false and true.
    case Designated:
        if (!text.isEmpty() && text != QLatin1String("0") && text != QLatin1String("1"))
            return false;
        rule.designated = text.isEmpty() ? std::nullopt : std::optional(text == QLatin1String("1"));
        break;
    case Payment:
        if (!text.isEmpty() && !codes::payKindFrom(text))
            return false;
        rule.payKind = text.isEmpty() ? std::nullopt : codes::payKindFrom(text);
        break;
    case Mode: {
        const std::optional<CommissionMode> mode = codes::modeFrom(text);
        if (!mode)
            return false;
        rule.mode = *mode;
        break;
    }
    // Reads the variant itself rather than the trimmed text, so the double from the spin box
    // passes directly; only finiteness is checked here, so NaN and infinity are refused.
    case Value: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return false;
        rule.value = number;
        break;
    }
    default:
        return false;
    }
    // A change of the target touches the fields it clears as well.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    // The flag is set even when the new value equals the old one.
    setModified(true);
    return true;
}

// A cell is editable unless it is TargetName, the Code of a target that names no code, the role,
// 指定, payment or mode of a card-sale or top-up rule, or the role or 指定 of a goods rule.
Qt::ItemFlags CommissionRuleModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const CommissionRule &rule = m_rules[index.row()];
    const bool editable = index.column() != TargetName && (index.column() != Code || namesCode(rule.target))
                          && !(isCardBusiness(rule.target)
                               && (index.column() == RoleColumn || index.column() == Designated
                                   || index.column() == Payment || index.column() == Mode))
                          && !(isGoodsTarget(rule.target)
                               && (index.column() == RoleColumn || index.column() == Designated));
    return editable ? f | Qt::ItemIsEditable : f;
}

// Horizontal headers are the field names from FieldNames; every other request falls back to the
// base class.
QVariant CommissionRuleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(FieldNames[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace kirn::staff
