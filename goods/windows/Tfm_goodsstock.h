#pragma once

#include "stock/GoodsCatalog.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QStandardItemModel;

namespace kirn {
class AppContext;
class DataGrid;
class NumberEdit;
}

namespace kirn::goods {

// 产品库存: every goods with its stock, its value at the latest purchase cost and its reorder
// level, the rows below the level in red. 盘点: the counted quantities typed into the grid's last
// column become one count document of the differences (goods left blank are not counted).
// 报损: the typed quantity of the selected goods is written off.
class Tfm_goodsstock final : public QWidget
{
    Q_OBJECT

public:
    explicit Tfm_goodsstock(AppContext &context, QWidget *parent = nullptr);

    // Reads the stock again (the window's activation and 刷新); counts typed so far stay.
    void refresh();

private:
    void saveCount();
    void clearCounts();
    void writeOff();

    AppContext &m_context;
    QList<GoodsRecord> m_goods;
    QStandardItemModel *m_model;
    DataGrid *m_grid;
    QLineEdit *m_date;
    NumberEdit *m_quantity;
    QLineEdit *m_memo;
};

} // namespace kirn::goods
