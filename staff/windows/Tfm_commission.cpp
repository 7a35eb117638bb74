/*
 * Edits the commission table through a CommissionRuleModel shown in a DataGrid: each column gets a
 * lookup that turns stored codes into words and a delegate that offers those same codes for
 * editing. A RuleTargetCatalog of services, types, goods and levels feeds both the code choices
 * and the model's names; it is reloaded on each activation and again before each save. Saving
 * commits any open editor, checks all rules against the fresh catalog, replaces the stored table,
 * writes a log entry and reloads the rules, which clears the modified flag. The buttons follow
 * that flag and the row count, and closing with unsaved edits asks whether to save, discard or
 * stay.
 */
#include "windows/Tfm_commission.h"

#include "app/AppContext.h"
#include "commission/CommissionRuleRepository.h"
#include "commission/RuleCodes.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/ChildActivation.h"
#include "windows/CommissionRuleModel.h"
#include "windows/RuleEditors.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirn::staff {
namespace {

// Shown for an empty stored code, which means no restriction on that field.
const QString Either = QStringLiteral("不限");
const QString EveryLevel = QStringLiteral("全部职级");
const QString ReadFailed = QStringLiteral("数据库查询出错！\n");
const QString SaveFailed = QStringLiteral("数据保存出错！\n");

QString modeText(CommissionMode mode)
{
    return mode == CommissionMode::Percent ? QStringLiteral("按业绩比例(%)") : QStringLiteral("按数量定额(元)");
}

// An empty code shows Either; a code that does not parse is shown as it is rather than hidden.
template <typename T, typename Text>
QString optionalText(const QVariant &value, std::optional<T> (*from)(const QString &), Text text)
{
    const QString code = value.toString();
    if (code.isEmpty())
        return Either;
    const std::optional<T> parsed = from(code);
    return parsed ? text(*parsed) : code;
}

// The order here is the order of the Target choices; each item shows targetText and stores the
// target's code.
Choices targetChoices()
{
    Choices out;
    for (RuleTarget t : {RuleTarget::Service, RuleTarget::ServiceType, RuleTarget::EveryService, RuleTarget::CardSale,
                         RuleTarget::TopUp, RuleTarget::Goods, RuleTarget::GoodsType, RuleTarget::EveryGoods})
        out.append({targetText(t), codes::of(t)});
    return out;
}

// Each entry is shown as "code name" but only the code is stored, e.g. "S01 剪发" stores "S01".
Choices entriesAsChoices(const RuleTargetCatalog::Entries &entries)
{
    Choices out;
    for (const auto &[code, name] : entries)
        out.append({code + QLatin1Char(' ') + name, code});
    return out;
}

} // namespace

Tfm_commission::Tfm_commission(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new CommissionRuleModel(this))
    , m_grid(new DataGrid(this))
    , m_add(new QPushButton(QStringLiteral("新增"), this))
    , m_delete(new QPushButton(QStringLiteral("删除"), this))
    , m_save(new QPushButton(QStringLiteral("保存"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setWindowTitle(QStringLiteral("提成方案"));
    resize(900, 420);
    m_add->setObjectName(QStringLiteral("bntadd"));
    m_delete->setObjectName(QStringLiteral("bntdelete"));
    m_save->setObjectName(QStringLiteral("bntsave"));
    m_close->setObjectName(QStringLiteral("bntclose"));

    using C = CommissionRuleModel;
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // These field names are also what save() passes to columnOf to put the cursor on the field of
    // a problem.
    m_grid->setColumns({
        GridColumn(QStringLiteral("RuleTarget"), QStringLiteral("适用于")).withLookup([](const QVariant &v) {
            const auto t = codes::targetFrom(v.toString());
            return t ? targetText(*t) : v.toString();
        }),
        GridColumn(QStringLiteral("TargetCode"), QStringLiteral("项目|编号")),
        GridColumn(QStringLiteral("TargetName"), QStringLiteral("项目|名称")).withReadOnly(),
        GridColumn(QStringLiteral("EmployeeLevelID"), QStringLiteral("职级")).withLookup([this](const QVariant &v) {
            return levelName(v);
        }),
        GridColumn(QStringLiteral("RuleRole"), QStringLiteral("角色")).withLookup([](const QVariant &v) {
            return optionalText<Role>(v, codes::roleFrom, roleText);
        }),
        GridColumn(QStringLiteral("Designated"), QStringLiteral("指定")).withLookup([](const QVariant &v) {
            return v.toString().isEmpty() ? Either : v.toString() == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
        }),
        GridColumn(QStringLiteral("PayKind"), QStringLiteral("支付方式")).withLookup([](const QVariant &v) {
            return optionalText<PayKind>(v, codes::payKindFrom, payKindText);
        }),
        GridColumn(QStringLiteral("RuleMode"), QStringLiteral("提成方式")).withLookup([](const QVariant &v) {
            const auto m = codes::modeFrom(v.toString());
            return m ? modeText(*m) : v.toString();
        }),
        GridColumn(QStringLiteral("RuleValue"), QStringLiteral("提成值")).withFormat(QStringLiteral("0.00")),
    });
    // With AnyKeyPressed, typing in a cell opens its editor straight away.
    m_grid->setReadOnly(false);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setPrompter(&context.prompter());
    m_grid->setSourceModel(m_model);

    // For lists that do not depend on the row: the list is copied into the callback once and
    // returned for every index.
    auto fixed = [this](Choices choices) {
        return new ChoiceDelegate([choices](const QModelIndex &) { return choices; }, this);
    };
    m_grid->setItemDelegateForColumn(C::Target, fixed(targetChoices()));
    // The choices follow the row's current target; a row whose target names no code gets an empty
    // list, and the model makes that cell read-only as well.
    m_grid->setItemDelegateForColumn(C::Code, new ChoiceDelegate(
                                                  [this](const QModelIndex &index) {
                                                      const auto &rules = m_model->rules();
                                                      if (index.row() < 0 || index.row() >= int(rules.size()))
                                                          return Choices();
                                                      switch (rules[index.row()].target) {
                                                      case RuleTarget::Service:
                                                          return entriesAsChoices(m_catalog.services);
                                                      case RuleTarget::ServiceType:
                                                          return entriesAsChoices(m_catalog.serviceTypes);
                                                      case RuleTarget::Goods:
                                                          return entriesAsChoices(m_catalog.goods);
                                                      case RuleTarget::GoodsType:
                                                          return entriesAsChoices(m_catalog.goodsTypes);
                                                      default:
                                                          return Choices();
                                                      }
                                                  },
                                                  this));
    // The empty code, listed first, stands for every level; the catalog's levels follow it.
    m_grid->setItemDelegateForColumn(C::Level, new ChoiceDelegate(
                                                   [this](const QModelIndex &) {
                                                       return Choices{{EveryLevel, QString()}}
                                                              + entriesAsChoices(m_catalog.levels);
                                                   },
                                                   this));
    m_grid->setItemDelegateForColumn(C::RoleColumn, fixed({{Either, QString()},
                                                           {roleText(Role::Main), codes::of(Role::Main)},
                                                           {roleText(Role::Assistant), codes::of(Role::Assistant)}}));
    m_grid->setItemDelegateForColumn(C::Designated, fixed({{Either, QString()},
                                                           {QStringLiteral("是"), QStringLiteral("1")},
                                                           {QStringLiteral("否"), QStringLiteral("0")}}));
    m_grid->setItemDelegateForColumn(C::Payment, fixed({{Either, QString()},
                                                        {payKindText(PayKind::Card), codes::of(PayKind::Card)},
                                                        {payKindText(PayKind::Other), codes::of(PayKind::Other)}}));
    m_grid->setItemDelegateForColumn(C::Mode, fixed({{modeText(CommissionMode::Percent), codes::of(CommissionMode::Percent)},
                                                     {modeText(CommissionMode::PerUnit), codes::of(CommissionMode::PerUnit)}}));
    m_grid->setItemDelegateForColumn(C::Value, new RuleValueDelegate(this));

    auto *note = new QLabel(QStringLiteral("同一条件最具体的方案优先：服务项目先于服务类别先于全部服务，"
                                           "产品先于产品类别先于全部产品（产品只给销售人提成）；"
                                           "指定职级、角色、指定与否和支付方式先于“不限”。没有适用的方案时不提成。"),
                            this);
    note->setObjectName(QStringLiteral("lbnote"));
    note->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_add, m_delete, m_save, m_close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(note);
    layout->addWidget(m_grid, 1);

    connect(m_add, &QPushButton::clicked, this, &Tfm_commission::addRule);
    connect(m_delete, &QPushButton::clicked, this, &Tfm_commission::deleteRule);
    // Wrapped in a lambda because save() returns a result; only closeEvent uses it.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &Tfm_commission::closeWindow);
    // Flag changes decide whether 保存 is enabled, row changes whether 删除 is; the reset from
    // setRules can change both.
    connect(m_model, &CommissionRuleModel::modifiedChanged, this, &Tfm_commission::updateButtons);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &Tfm_commission::updateButtons);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &Tfm_commission::updateButtons);
    connect(m_model, &QAbstractItemModel::modelReset, this, &Tfm_commission::updateButtons);
    connect(new ChildActivation(this), &ChildActivation::activated, this, &Tfm_commission::activate);
    // Sets the buttons for the empty, unmodified model; the rules are first loaded when the window
    // is activated.
    updateButtons();
}

// An empty id shows EveryLevel; an id absent from the catalog is shown raw. The lookup is a linear
// scan of the levels.
QString Tfm_commission::levelName(const QVariant &code) const
{
    const QString id = code.toString();
    if (id.isEmpty())
        return EveryLevel;
    for (const auto &[levelId, name] : m_catalog.levels)
        if (levelId == id)
            return name;
    return id;
}

// Every activation brings the lists up to date; the rules too, unless the operator is editing them.
void Tfm_commission::activate()
{
    // The catalog comes first so the model has its names before the rules are shown.
    reloadCatalog();
    if (!m_model->isModified())
        reloadRules();
    // Repainted because the level lookup reads the catalog directly, and a new catalog raises no
    // model signal for that column.
    m_grid->viewport()->update();
}

// On a read failure the previous catalog is kept, the error is shown and false is returned.
bool Tfm_commission::reloadCatalog()
{
    QString error;
    std::optional<RuleTargetCatalog> catalog = RuleTargetCatalog::load(m_context.database(), &error);
    if (!catalog) {
        m_context.prompter().error(ReadFailed + error);
        return false;
    }
    m_catalog = std::move(*catalog);
    // Entries are turned into code-to-name hashes; with a duplicate code, QHash::insert keeps the
    // last name.
    auto byCode = [](const RuleTargetCatalog::Entries &entries) {
        QHash<QString, QString> names;
        for (const auto &[code, name] : entries)
            names.insert(code, name);
        return names;
    };
    m_model->setNames(byCode(m_catalog.services), byCode(m_catalog.serviceTypes), byCode(m_catalog.goods),
                      byCode(m_catalog.goodsTypes));
    return true;
}

// setRules clears the modified flag, so a successful reload discards any unsaved edits.
bool Tfm_commission::reloadRules()
{
    QString error;
    const std::optional<std::vector<CommissionRule>> rules = CommissionRuleRepository(m_context.database()).load(&error);
    if (!rules) {
        m_context.prompter().error(ReadFailed + error);
        return false;
    }
    m_model->setRules(*rules);
    return true;
}

void Tfm_commission::updateButtons()
{
    m_save->setEnabled(m_model->isModified());
    m_delete->setEnabled(m_model->rowCount() > 0);
}

void Tfm_commission::addRule()
{
    // The index is taken from the grid's own model, and the cursor goes to the new row's Target
    // cell so the rule is filled in from its first field.
    const int row = m_model->appendRule();
    m_grid->setCurrentIndex(m_grid->model()->index(row, CommissionRuleModel::Target));
    m_grid->setFocus();
}

// Does nothing without a valid current row; the confirmation shows the row as a 1-based number.
void Tfm_commission::deleteRule()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (!m_context.prompter().confirmDestructive(QStringLiteral("系统提示"),
                                                 QStringLiteral("确定删除第%1行提成方案吗？").arg(row + 1)))
        return;
    m_model->removeRule(row);
}

// A cell still being edited counts as typed.
void Tfm_commission::commitOpenEditor()
{
    // commitData is a protected slot of the view, so it is reached through the meta-object, with a
    // direct connection so the model is updated before the caller reads isModified.
    if (QWidget *editor = m_grid->indexWidget(m_grid->currentIndex()))
        QMetaObject::invokeMethod(m_grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
}

bool Tfm_commission::save()
{
    // The open editor is committed before the flag is read, so an edit still in progress counts as
    // a change.
    commitOpenEditor();
    if (!m_model->isModified())
        return true;
    // The rules are checked against the services, types and levels as they are now.
    if (!reloadCatalog())
        return false;
    // Only the first problem is reported; its field picks a column by name, and a name columnOf
    // cannot find (-1) falls back to column 0 through std::max.
    if (const std::optional<RuleProblem> problem = firstProblem(m_model->rules(), m_catalog.codes())) {
        m_context.prompter().warn(problem->message);
        const int column = m_grid->columnOf(QString::fromLatin1(
            problem->field == RuleField::Target       ? "RuleTarget"
            : problem->field == RuleField::Code       ? "TargetCode"
            : problem->field == RuleField::Level      ? "EmployeeLevelID"
            : problem->field == RuleField::Role       ? "RuleRole"
            : problem->field == RuleField::Designated ? "Designated"
            : problem->field == RuleField::PayKind    ? "PayKind"
            : problem->field == RuleField::Mode       ? "RuleMode"
                                                      : "RuleValue"));
        m_grid->setCurrentIndex(m_grid->model()->index(problem->row, std::max(0, column)));
        m_grid->setFocus();
        return false;
    }
    QString error;
    // On a failed store the rows and the flag are left as they are, so the edits stay and closing
    // still asks about them.
    if (!CommissionRuleRepository(m_context.database()).replaceAll(m_model->rules(), &error)) {
        m_context.prompter().error(SaveFailed + error);
        return false;
    }
    m_context.writeLog(QStringLiteral("提成方案"), QStringLiteral("修改提成方案"));
    // The reload brings back the stored rows and clears the flag; if it fails, save reports false
    // even though the table was stored.
    return reloadRules();
}

void Tfm_commission::closeWindow()
{
    // Inside an MDI area the enclosing subwindow is closed; otherwise the widget closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void Tfm_commission::closeEvent(QCloseEvent *event)
{
    // Committed first so an edit in the cell still being typed counts toward the unsaved check.
    commitOpenEditor();
    if (m_model->isModified()) {
        switch (m_context.prompter().askToSaveEdits()) {
        case PromptAnswer::Save:
            // A failed save keeps the window open with the edits in place.
            if (!save()) {
                event->ignore();
                return;
            }
            break;
        case PromptAnswer::Discard:
            // Discard only clears the flag; the rows are not reverted, since the window is
            // closing.
            m_model->setModified(false);
            break;
        default:
            // Any other answer cancels the close.
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

} // namespace kirn::staff
