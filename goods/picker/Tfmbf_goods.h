#pragma once

#include "stock/GoodsCatalog.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::goods {

// The goods picker ("产品信息"): the goods on sale that the typed text names - code, barcode or
// part of the name - listed as it is typed, with price and stock. Enter in the box takes the goods
// whose code or barcode was typed (a barcode scanner types the code and Enter), or the only one
// listed; otherwise it moves to the list. Changes no data.
class Tfmbf_goods : public QDialog
{
    Q_OBJECT

public:
    Tfmbf_goods(AppContext &context, const QString &typed, QWidget *parent = nullptr);

    // Shows the picker modally starting from `typed`; the confirmed goods, or nothing when the
    // operator closed it or confirmed with nothing listed.
    static std::optional<GoodsRecord> pick(AppContext &context, const QString &typed, QWidget *parent = nullptr);

    // The key that opens the picker from a box that takes a goods code.
    static constexpr int PickerKey = Qt::Key_F4;

    const std::optional<GoodsRecord> &picked() const { return m_picked; }
    const QList<GoodsRecord> &listed() const { return m_listed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void takeTyped();
    void confirm();

    AppContext &m_context;
    QLineEdit *m_find;
    DataGrid *m_goods;
    QPushButton *m_confirm;
    QPushButton *m_close;
    QList<GoodsRecord> m_listed;
    std::optional<GoodsRecord> m_picked;
};

} // namespace kirn::goods
