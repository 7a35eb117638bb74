#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QDataWidgetMapper;
class QFormLayout;
class QSqlTableModel;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::admin {

class ShopTextsPanel;

// The shop's system parameters: the one row of MyParameter, viewed or edited, and below it the
// receipt texts of the chain's shops. A save makes the running program take the new values at
// once; closing while editing either asks whether to save.
class Tfm_parameter final : public QWidget
{
    Q_OBJECT
public:
    explicit Tfm_parameter(AppContext &context, QWidget *parent = nullptr);

    bool isEditing() const { return m_editing; }
    // The receipt texts of the chain's shops.
    ShopTextsPanel *shops() const { return m_shops; }
    // What every activation does: open the row and show it, or start a new row when the table
    // is empty. A row being edited stays in edit.
    void activate();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *addBound(QFormLayout *form, const QString &label, QWidget *editor, const QString &field,
                      const QString &trailer = {});
    QWidget *addText(QFormLayout *form, const QString &label, const QString &objectName,
                     const QString &field, int maxBytes);
    void setEditing(bool editing);
    void modify();
    void save();
    void discard();

    AppContext &m_context;
    QSqlTableModel *m_model;
    QDataWidgetMapper *m_mapper;
    DataGrid *m_grid;
    ShopTextsPanel *m_shops;
    QAction *m_save = nullptr;
    QAction *m_modify = nullptr;
    QList<QWidget *> m_editors;
    bool m_editing = false;
};

} // namespace kirn::admin
