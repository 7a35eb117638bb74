#pragma once

#include "ui/CodeNames.h"
#include "windows/ReportWindow.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace kirn::reports {

// 会员消费查询: the name and balance of a card's member and every bill of the card.
class Tfmbr_mbcon final : public ReportWindow
{
    Q_OBJECT

public:
    explicit Tfmbr_mbcon(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *cardEdit() const { return m_card; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *balanceEdit() const { return m_balance; }
    QPushButton *readCardButton() const { return m_readCard; }
    DataGrid *grid() const { return m_grid; }

    // " 查询" (also Enter in the card field).
    void query();
    // "读卡".
    void readCard();
    // "打印".
    void print();
    GridPrintSettings printSettings() const;

protected:
    void onActivated() override;

private:
    QLineEdit *m_card;
    QLineEdit *m_name;
    QLineEdit *m_balance;
    QPushButton *m_readCard;
    DataGrid *m_grid;
    QString m_queriedCard;
    QString m_queriedShopText;
};

// 会员消费明细查询: every money movement of one member card.
class Tfm_mbconmx final : public ReportWindow
{
    Q_OBJECT

public:
    explicit Tfm_mbconmx(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *cardEdit() const { return m_card; }
    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *readCardButton() const { return m_readCard; }
    DataGrid *grid() const { return m_grid; }

    // Enter in the card field: shows the card's member.
    void lookUpMember();
    // "读卡".
    void readCard();
    // "查询".
    void query();
    // "打印".
    void print();
    GridPrintSettings printSettings() const;

protected:
    void onActivated() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_card;
    QLineEdit *m_name;
    QPushButton *m_readCard;
    DataGrid *m_grid;
    QString m_queriedShopText;
};

// 会员消费分析: the members whose last visit lies in a date range, with their totals.
class Tfmanalyze_member final : public ReportWindow
{
    Q_OBJECT

public:
    explicit Tfmanalyze_member(AppContext &context, QWidget *parent = nullptr);

    QDateEdit *startEdit() const { return m_from; }
    QDateEdit *endEdit() const { return m_to; }
    DataGrid *grid() const { return m_grid; }

    // "查询分析".
    void query();

protected:
    void onActivated() override;

private:
    CodeNames m_levels; // before the grid, whose level column shows them
    QDateEdit *m_from;
    QDateEdit *m_to;
    DataGrid *m_grid;
};

} // namespace kirn::reports
