#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QSqlTableModel;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::members {

class PickListDelegate;

// Changing one member's card type, service discount and debt ("修改卡折扣"): the member is found
// by card number (whatever the state of his card); choosing a card type copies the type's four
// discounts into the member at once; "保存" logs the change and stores the row.
class Tfm_updatembdis final : public QWidget
{
    Q_OBJECT
public:
    explicit Tfm_updatembdis(AppContext &context, QWidget *parent = nullptr);

    // "读卡": the number on the card in the reader goes into the card number box.
    void readCard();
    // Enter in the card number box: the member with that card number.
    void search();
    // "保存".
    void save();

    QSqlTableModel *memberModel() const { return m_members; }
    DataGrid *grid() const { return m_grid; }

private:
    void activate();
    void rowEdited(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void applyCardType(int row);
    int column(const char *field) const;

    AppContext &m_context;
    QSqlTableModel *m_members;
    QLineEdit *m_card;
    QLineEdit *m_name;
    QPushButton *m_read;
    QPushButton *m_save;
    QPushButton *m_exit;
    DataGrid *m_grid;
    PickListDelegate *m_types;
    bool m_applyingType = false;
};

} // namespace kirn::members
