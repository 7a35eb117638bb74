/*
 * Shows the shops' receipt texts in a read-only grid with a form under it. reload fills m_shops
 * from ShopDirectory and mirrors it into m_rows row by row, so grid row i is m_shops[i]. Picking a
 * row copies it into the form; save, removeShop and discard write through ShopDirectory and then
 * call reload. m_edited, set by typing, keeps a row change from overwriting the form, and
 * m_newShop marks a form whose shop is not stored yet. ownerView decides whether every shop is
 * listed and changed, or only the desk's own.
 */
#include "ShopTextsPanel.h"

#include "app/AppContext.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kirn::admin {
namespace {

const QString Caption = QStringLiteral("门店资料");

QLineEdit *textEdit(const QString &objectName, int maxBytes, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // The validator is parented to the edit and goes with it; the byte width is its limit.
    edit->setValidator(new GbkWidthValidator(maxBytes, edit));
    return edit;
}

QPushButton *button(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    // Keeps the button from becoming an auto-default button that Enter would press.
    b->setAutoDefault(false);
    return b;
}

} // namespace

ShopTextsPanel::ShopTextsPanel(AppContext &context, QWidget *parent)
    : QGroupBox(QStringLiteral("各门店小票资料（空白项使用左边的系统参数）"), parent)
    , m_context(context)
    , m_rows(new QStandardItemModel(0, 5, this))
    , m_grid(new DataGrid(this))
    // The widths of the parameter row's texts, which the receipts are laid out for.
    , m_id(textEdit(QStringLiteral("edtshopid"), 2, this))
    , m_name(textEdit(QStringLiteral("edtshopname"), 50, this))
    , m_address(textEdit(QStringLiteral("edtshopaddress"), 30, this))
    , m_tel(textEdit(QStringLiteral("edtshoptel"), 10, this))
    , m_footer(textEdit(QStringLiteral("edtshopfoot"), 30, this))
    , m_add(button(QStringLiteral("新增门店"), QStringLiteral("bntshopadd"), this))
    , m_save(button(QStringLiteral("保存门店"), QStringLiteral("bntshopsave"), this))
    , m_remove(button(QStringLiteral("删除门店"), QStringLiteral("bntshopdelete"), this))
{
    setObjectName(QStringLiteral("gbshops"));
    const QStringList fields{QStringLiteral("ShopID"), QStringLiteral("ShopName"), QStringLiteral("ShopAddress"),
                             QStringLiteral("ShopTel"), QStringLiteral("ShopFootTitle")};
    // The header labels are the same field names the grid columns are given below.
    m_rows->setHorizontalHeaderLabels(fields);
    m_grid->setObjectName(QStringLiteral("DBGridshop"));
    m_grid->setReadOnly(true);
    m_grid->setColumns({GridColumn(fields[0], QStringLiteral("店号")), GridColumn(fields[1], QStringLiteral("店铺名称")),
                        GridColumn(fields[2], QStringLiteral("店铺地址")), GridColumn(fields[3], QStringLiteral("店铺电话")),
                        GridColumn(fields[4], QStringLiteral("打印页脚"))});
    m_grid->setRowsShownHint(3);
    m_grid->setSourceModel(m_rows);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("店    号："), m_id);
    form->addRow(QStringLiteral("店铺名称："), m_name);
    form->addRow(QStringLiteral("店铺地址："), m_address);
    form->addRow(QStringLiteral("店铺电话："), m_tel);
    form->addRow(QStringLiteral("打印页脚："), m_footer);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_add, m_save, m_remove})
        buttons->addWidget(b);
    buttons->addStretch();
    // The list above the form: the panel stands beside the parameters.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(form);
    layout->addLayout(buttons);

    for (QLineEdit *edit : {m_id, m_name, m_address, m_tel, m_footer})
        connect(edit, &QLineEdit::textEdited, this, [this] { setEdited(true); });
    connect(m_add, &QPushButton::clicked, this, &ShopTextsPanel::addShop);
    connect(m_save, &QPushButton::clicked, this, &ShopTextsPanel::save);
    connect(m_remove, &QPushButton::clicked, this, &ShopTextsPanel::removeShop);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // While the form holds unsaved typing, moving in the grid leaves the form as it
                // is, so the grid row and the form can differ until save or discard.
                if (current.isValid() && !m_edited)
                    showRow(current.row());
            });
}

bool ShopTextsPanel::ownerView() const
{
    return m_context.loggedInOperator().builtInAdministrator;
}

void ShopTextsPanel::reload()
{
    // The shop in the form before the reload, chosen again below if it is still listed. save puts
    // the saved number here, and discard and removeShop clear it.
    const QString shown = m_id->text();
    const QString own = m_context.parameters().pointId.trimmed();
    QString error;
    const services::ShopDirectory directory(m_context.database());
    std::optional<QList<services::ShopRecord>> shops;
    // The owner gets every shop, a desk with a number gets its own row or none, and a desk without
    // a number gets no rows.
    if (ownerView()) {
        shops = directory.all(&error);
    } else if (!own.isEmpty()) {
        // An empty outer result is a query error. An empty inner one is a shop without a row,
        // which gives an empty list.
        const auto found = directory.find(own, &error);
        if (found)
            shops = *found ? QList<services::ShopRecord>{**found} : QList<services::ShopRecord>{};
    } else {
        shops = QList<services::ShopRecord>{};
    }
    // After a query error the message is shown and the panel carries on with no rows.
    if (!shops) {
        m_context.prompter().error(QStringLiteral("数据库查询出错！\n") + error);
        shops = QList<services::ShopRecord>{};
    }
    m_shops = *shops;
    m_rows->removeRows(0, m_rows->rowCount());
    for (const services::ShopRecord &s : std::as_const(m_shops))
        m_rows->appendRow({new QStandardItem(s.id), new QStandardItem(s.name), new QStandardItem(s.address),
                           new QStandardItem(s.tel), new QStandardItem(s.footer)});

    m_add->setVisible(ownerView());
    m_remove->setVisible(ownerView());
    // A desk without a shop number has no shop of its own: the parameter row is its texts.
    const bool editable = ownerView() || !own.isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_address),
                       static_cast<QWidget *>(m_tel), static_cast<QWidget *>(m_footer), static_cast<QWidget *>(m_save)})
        w->setEnabled(editable);

    // Matches the shown number, or the desk's own when none was shown. For example, own "02" with
    // nothing shown picks the row of 02; with no match the first row is taken.
    int row = -1;
    for (int i = 0; i < m_shops.size(); ++i)
        if (m_shops.at(i).id == (shown.isEmpty() ? own : shown))
            row = i;
    if (row < 0 && !m_shops.isEmpty())
        row = 0;
    // With no rows at all, the owner gets an empty new-shop form, and a desk gets a stored-shop
    // form holding its own number, read-only.
    if (row >= 0) {
        m_grid->setCurrentRow(row);
        showRow(row);
    } else {
        // The desk's own shop before it has a row: saving the form adds it.
        show(services::ShopRecord{ownerView() ? QString() : own, {}, {}, {}, {}}, ownerView());
    }
}

void ShopTextsPanel::showRow(int row)
{
    if (row >= 0 && row < m_shops.size())
        show(m_shops.at(row), false);
}

void ShopTextsPanel::show(const services::ShopRecord &shop, bool newShop)
{
    m_newShop = newShop;
    m_id->setText(shop.id);
    m_name->setText(shop.name);
    m_address->setText(shop.address);
    m_tel->setText(shop.tel);
    m_footer->setText(shop.footer);
    // Only a new shop of the owner gets its number typed; a desk's number is its own.
    m_id->setReadOnly(!newShop);
    // Only a shop that came from a row can be deleted.
    m_remove->setEnabled(ownerView() && !newShop);
    setEdited(false);
}

services::ShopRecord ShopTextsPanel::typed() const
{
    // Every text is trimmed, so spaces alone count as empty, and a number of spaces alone is
    // refused by save.
    return {m_id->text().trimmed(), m_name->text().trimmed(), m_address->text().trimmed(), m_tel->text().trimmed(),
            m_footer->text().trimmed()};
}

void ShopTextsPanel::setEdited(bool edited)
{
    m_edited = edited;
}

void ShopTextsPanel::addShop()
{
    if (!ownerView())
        return;
    // An empty record with newShop set makes the number edit writable and disables Delete.
    show(services::ShopRecord{}, true);
    m_id->setFocus(Qt::OtherFocusReason);
}

bool ShopTextsPanel::save()
{
    const services::ShopRecord shop = typed();
    if (shop.id.isEmpty()) {
        m_context.prompter().inform(QStringLiteral("请输入店号！"));
        m_id->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A desk's number edit is read-only, but any number other than the parameters' pointId is
    // still refused here, with no message.
    if (!ownerView() && shop.id != m_context.parameters().pointId.trimmed())
        return false; // a desk edits its own shop only
    // Duplicates are looked for only in m_shops as last loaded, which for the owner is every shop;
    // a stored shop is written over in place.
    if (m_newShop) {
        for (const services::ShopRecord &s : std::as_const(m_shops)) {
            if (s.id == shop.id) {
                m_context.prompter().inform(QStringLiteral("店号 %1 已经存在，请重新输入！").arg(shop.id));
                m_id->setFocus(Qt::OtherFocusReason);
                return false;
            }
        }
    }
    QString error;
    if (!services::ShopDirectory(m_context.database()).save(shop, &error)) {
        m_context.prompter().error(QStringLiteral("数据保存出错,请重新确认!\n") + error);
        return false;
    }
    // m_id keeps the saved number, so reload selects that shop's row again.
    setEdited(false);
    m_newShop = false;
    m_id->setText(shop.id);
    reload();
    return true;
}

void ShopTextsPanel::discard()
{
    setEdited(false);
    // Clearing the number makes reload fall back to the desk's own shop or to the first row.
    m_id->clear();
    reload();
}

void ShopTextsPanel::removeShop()
{
    const QString id = m_id->text().trimmed();
    // Acts only for the owner, and only on a stored shop that has a number.
    if (!ownerView() || m_newShop || id.isEmpty())
        return;
    if (!m_context.prompter().confirmDestructive(Caption, QStringLiteral("确定要删除门店 %1 的资料吗？\n"
                                                                         "该店的小票将使用系统参数中的店铺资料。")
                                                              .arg(id)))
        return;
    QString error;
    if (!services::ShopDirectory(m_context.database()).remove(id, &error)) {
        m_context.prompter().error(QStringLiteral("数据删除出错！\n") + error);
        return;
    }
    // As in discard, reload then shows the desk's own shop or the first row.
    m_id->clear();
    setEdited(false);
    reload();
}

} // namespace kirn::admin
