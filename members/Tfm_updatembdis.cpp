/*
 * Edits one member's card type, service discount and debt, found by card number. The table model
 * holds the rows with manual submit: search() filters and selects them, grid edits stay pending
 * and turn on 保存, and save() rounds debts and submits everything in one transaction after writing
 * a log entry. A changed card type is the exception: its discounts are written to the database at
 * once and copied into the row, and m_applyingType keeps those copies from re-entering rowEdited.
 */
#include "Tfm_updatembdis.h"

#include "CardTypeDiscounts.h"
#include "GridEditors.h"
#include "app/AppContext.h"
#include "db/Database.h"
#include "cardlayer/CardLayer.h"
#include "db/TableModel.h"
#include "text/Money.h"
#include "ui/DataGrid.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/ChildActivation.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlTableModel>
#include <QVBoxLayout>

namespace kirn::members {
namespace {

const QString SaveFailed = QStringLiteral("数据保存出错！");
const QString NotFound = QStringLiteral("没有此会员信息");
const QString QueryFailed = QStringLiteral("数据库查询出错！\n");

} // namespace

Tfm_updatembdis::Tfm_updatembdis(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_members(new db::TableModel(this, context.database()))
    , m_card(new QLineEdit(this))
    , m_name(new QLineEdit(this))
    , m_read(new QPushButton(QStringLiteral("读卡"), this))
    , m_save(new QPushButton(QStringLiteral("保存"), this))
    , m_exit(new QPushButton(QStringLiteral("退出"), this))
    , m_grid(new DataGrid(this))
    , m_types(new PickListDelegate(this))
{
    setWindowTitle(QStringLiteral("修改会员折扣"));
    resize(560, 300);

    m_members->setTable(QStringLiteral("Member"));
    // Grid edits stay in the model until save() calls submitAll.
    m_members->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Nothing is shown until a member is looked for.
    m_members->setFilter(QStringLiteral("1 = 0"));

    m_card->setObjectName(QStringLiteral("edticid"));
    m_name->setObjectName(QStringLiteral("mbname"));
    m_name->setReadOnly(true);
    m_read->setObjectName(QStringLiteral("ICread"));
    m_save->setObjectName(QStringLiteral("sptsave"));
    m_exit->setObjectName(QStringLiteral("sptexit"));
    m_save->setEnabled(false);
    // The read button shows only when the card layer is on; activate() checks this again each
    // time.
    m_read->setVisible(context.configuration().cardLayerOn());

    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns({
        GridColumn(QStringLiteral("MemberCardType"), QStringLiteral("会员|卡类型")),
        GridColumn(QStringLiteral("MemberDiscount"), QStringLiteral("会员|服务折扣")).withFormat(QStringLiteral("###%")),
        GridColumn(QStringLiteral("owemoney"), QStringLiteral("会员|欠款")).asMoney(),
    });
    m_grid->setReadOnly(false);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_grid->setPrompter(&context.prompter());
    // The card type column picks from the names activate() loads.
    m_grid->setItemDelegateForColumn(0, m_types);
    // Discounts stay within 0 to 100 percent with two decimals; debts may be negative.
    m_grid->setItemDelegateForColumn(1, new NumberDelegate(0, 100, 2, m_grid));
    m_grid->setItemDelegateForColumn(2, new NumberDelegate(-1e9, 1e9, 2, m_grid));
    m_grid->setSourceModel(m_members);

    auto *group = new QGroupBox(QStringLiteral("会员信息过滤："), this);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("卡号："), group));
    row->addWidget(m_card);
    row->addWidget(new QLabel(QStringLiteral("姓名："), group));
    row->addWidget(m_name);
    row->addWidget(m_read);
    row->addWidget(m_save);
    row->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_grid, 1);

    // Only Enter in the card box searches; a read card fills the box without searching.
    connect(m_card, &QLineEdit::returnPressed, this, &Tfm_updatembdis::search);
    connect(m_read, &QPushButton::clicked, this, &Tfm_updatembdis::readCard);
    connect(m_save, &QPushButton::clicked, this, &Tfm_updatembdis::save);
    connect(m_exit, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // Every changed cell passes through rowEdited, including the cells applyCardType writes, which
    // the m_applyingType flag skips.
    connect(m_members, &QAbstractItemModel::dataChanged, this, &Tfm_updatembdis::rowEdited);
    connect(new ChildActivation(this), &ChildActivation::activated, this, &Tfm_updatembdis::activate);
}

int Tfm_updatembdis::column(const char *field) const
{
    // An unknown field name gives -1, which matches no column.
    return m_members->fieldIndex(QLatin1String(field));
}

void Tfm_updatembdis::activate()
{
    m_read->setVisible(m_context.configuration().cardLayerOn());
    QString error;
    // Card type names are loaded again on each activation, so the pick list follows the current
    // card types.
    if (const std::optional<QStringList> names = cardTypeNames(m_context.database(), &error))
        m_types->setItems(*names);
    else
        m_context.prompter().error(QueryFailed + error);
}

void Tfm_updatembdis::readCard()
{
    if (!m_context.configuration().cardLayerOn())
        return;
    auto *layer = dynamic_cast<cards::CardLayer *>(m_context.cardLayer());
    if (!layer)
        return;
    if (const std::optional<QString> number = layer->readCardNumber())
        m_card->setText(*number);
}

void Tfm_updatembdis::search()
{
    const QString card = m_card->text().trimmed();
    // The card number goes through filterLiteral rather than straight into the filter text; an
    // empty box filters on an empty card number.
    m_members->setFilter(QStringLiteral("MemberCardID = %1").arg(db::filterLiteral(m_context.database(), card)));
    if (!m_members->select()) {
        m_context.prompter().error(QueryFailed + m_members->lastError().text());
        m_name->clear();
        m_save->setEnabled(false);
        return;
    }
    // A new selection starts with 保存 off until something is edited.
    m_save->setEnabled(false);
    if (m_members->rowCount() == 0) {
        m_name->clear();
        m_context.prompter().inform(NotFound);
        return;
    }
    // When several rows share one card, the name comes from the first.
    m_name->setText(m_members->data(m_members->index(0, column("MemberName"))).toString());
    m_grid->setCurrentRow(0);
}

void Tfm_updatembdis::rowEdited(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Ignores invalid ranges and the discount copies that applyCardType writes.
    if (m_applyingType || !topLeft.isValid())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
            // Only the three edited columns turn on 保存; changes in other columns turn nothing on.
            if (c == column("MemberCardType")) {
                m_save->setEnabled(true);
                // A changed card type also writes that type's four discounts to the database right
                // away.
                applyCardType(row);
            } else if (c == column("MemberDiscount") || c == column("owemoney")) {
                m_save->setEnabled(true);
            }
        }
    }
}

// The chosen type's discounts become the member's at once; the type name itself waits for "保存".
void Tfm_updatembdis::applyCardType(int row)
{
    const QString typeName = m_members->data(m_members->index(row, column("MemberCardType"))).toString();
    QString error;
    const std::optional<CardTypeDiscounts> discounts = discountsOfCardType(m_context.database(), typeName, &error);
    // Without discounts and without error text, the row is left as it is and no message is shown.
    if (!discounts) {
        if (!error.isEmpty())
            m_context.prompter().error(QueryFailed + error);
        return;
    }
    const QString memberId = m_members->data(m_members->index(row, column("MemberID"))).toString();
    // A failed store leaves the row's discount cells as they were.
    if (!storeMemberDiscounts(m_context.database(), memberId, *discounts, &error)) {
        m_context.prompter().error(SaveFailed);
        return;
    }
    // Set around the copies so their dataChanged signals are not taken as operator edits.
    m_applyingType = true;
    m_members->setData(m_members->index(row, column("MemberDiscount")), discounts->service);
    m_members->setData(m_members->index(row, column("MemberconGoodsdis")), discounts->goods);
    m_members->setData(m_members->index(row, column("MemberconNursedis")), discounts->nursing);
    m_members->setData(m_members->index(row, column("MemberconTreatdis")), discounts->treatment);
    m_applyingType = false;
}

void Tfm_updatembdis::save()
{
    if (m_members->rowCount() == 0)
        return;
    // Debts are stored to the cent.
    const int debt = column("owemoney");
    // Each debt that reads as a number is replaced by Money's rounding to the cent, but only when
    // that changes it, so whole-cent debts are left untouched.
    for (int row = 0; row < m_members->rowCount(); ++row) {
        const QModelIndex index = m_members->index(row, debt);
        if (const std::optional<double> owed = format::toNumber(index.data(Qt::EditRole))) {
            const double rounded = Money::fromYuan(*owed).toYuan();
            if (rounded != *owed)
                m_members->setData(index, rounded);
        }
    }
    const QString card = m_members->data(m_members->index(0, column("MemberCardID"))).toString();
    QSqlDatabase db = m_context.database();
    // When no transaction starts, the writes go ahead without one and commit is skipped.
    const bool transaction = db.transaction();
    // The log entry comes first, then the pending rows, then the commit; each step runs only if
    // the one before succeeded.
    const bool saved = m_context.writeLog(QStringLiteral("更改卡折扣"), QStringLiteral("修改卡号：") + card + QStringLiteral("折扣"))
        && m_members->submitAll() && (!transaction || db.commit());
    if (!saved) {
        if (transaction)
            db.rollback();
        // A failed save keeps 保存 enabled, so the save can be tried again.
        m_context.prompter().error(SaveFailed);
        return;
    }
    m_save->setEnabled(false);
}

} // namespace kirn::members
