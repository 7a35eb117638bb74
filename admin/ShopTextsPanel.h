#pragma once

#include "services/ShopDirectory.h"

#include <QGroupBox>

class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::admin {

// The receipt texts of a chain's shops (Shop), in the parameter window: the desk edits those of
// its own shop (its number from POINTID or the parameter row); the built-in administrator, the
// owner, sees every shop and adds and deletes them. A text left empty prints the parameter row's,
// and a shop without a row prints the parameter row's texts.
class ShopTextsPanel final : public QGroupBox
{
    Q_OBJECT
public:
    ShopTextsPanel(AppContext &context, QWidget *parent = nullptr);

    // Reads the shops again; the form shows the shop chosen before (or the first).
    void reload();
    bool hasUnsavedEdits() const { return m_edited; }
    // "保存门店": writes the form's shop; false (the operator told why) when it was not saved.
    bool save();
    // Drops what was typed and shows the stored shop again.
    void discard();
    // "新增门店" (the owner only): an empty form for a new shop number.
    void addShop();
    // "删除门店" (the owner only): deletes the shop shown, after asking.
    void removeShop();

    DataGrid *grid() const { return m_grid; }
    // Whether the operator sees and edits every shop.
    bool ownerView() const;

private:
    void show(const services::ShopRecord &shop, bool newShop);
    void showRow(int row);
    services::ShopRecord typed() const;
    void setEdited(bool edited);

    AppContext &m_context;
    QStandardItemModel *m_rows;
    DataGrid *m_grid;
    QLineEdit *m_id;
    QLineEdit *m_name;
    QLineEdit *m_address;
    QLineEdit *m_tel;
    QLineEdit *m_footer;
    QPushButton *m_add;
    QPushButton *m_save;
    QPushButton *m_remove;
    QList<services::ShopRecord> m_shops;
    bool m_edited = false;
    bool m_newShop = false;
};

} // namespace kirn::admin
