#pragma once

#include "bill/PickedService.h"
#include "member/MemberRecord.h"
#include "pos/BillListQuery.h"

#include <QDate>
#include <QWidget>
#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kirn {
class AppContext;
class DataGrid;
class TFmMain;
}

namespace kirn::frontdesk {

class Bill;
class BillLinesModel;
class MemberPanel;

// The cashier's window, shared by the front desk (Tfmpos_tem) and bill modification
// (Tfmpos_temedit): the bill list with its filters, the member panel, the current bill's header
// and its service lines. The current bill is always one row of the list; its lines are priced and
// totalled by the bill model, its member is the one whose card the bill was opened for.
class PosWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { FrontDesk, Modification };

    ~PosWindow() override;

    Mode mode() const { return m_mode; }
    // The bill current in the list, if any.
    const Bill *currentBill() const { return m_bill.get(); }
    // The member of the current bill (found by the bill's card number).
    const std::optional<MemberRecord> &billMember() const { return m_billMember; }
    MemberPanel *memberPanel() const { return m_memberPanel; }

    // Adds a line for the service to the current open bill (what "添加服务" does once the service
    // picker returned one); false when there is no open bill or the line could not be added.
    bool addService(const PickedService &service);

    // The operator who authorised bill modification; his name goes into the log.
    void setModifyingOperator(const QString &name) { m_modifyingOperator = name; }
    const QString &modifyingOperator() const { return m_modifyingOperator; }

protected:
    PosWindow(AppContext &context, Mode mode, QWidget *parent);
    void closeEvent(QCloseEvent *event) override;

private:
    // --- building ---
    QWidget *buildTopBar();
    QWidget *buildBillList();
    QWidget *buildBillPanel();
    QWidget *buildServicePage();
    void connectControls();
    void openDataSets();
    void activate();

    // --- the bill list ---
    void applyTodayFilter(BillFilter filter);
    void applyModificationFilter();
    // Runs the list's statement and keeps `keepId` current when it is listed; true when it is.
    bool showBills(const BillListQuery &query, const QString &keepId);
    bool refreshBills();
    void billRowChanged();
    QString listedBillId(int row) const;
    int rowOfBill(const QString &id) const;
    void loadBill(const QString &id);
    void applyBillState();

    // --- bills and lines ---
    void openWalkInBill();
    void openMemberBill();
    void adoptNewBill(const QString &id);
    void addLine();
    void deleteLine();
    void lineEdited();
    void manualNumberEdited();
    void payTypeChosen(int index);
    bool saveTypedHeader();
    bool writePendingLines();

    // --- members ---
    void lookUpMember(bool readCard);
    void pickMember();
    void warnIfLowBalance(const MemberRecord &member);

    // --- checkout, receipts, modification ---
    void checkout();
    void reprint();
    void printReceipt();
    void enterModification();
    void reopenBill();
    void closeWindow();
    TFmMain *mainWindow() const;

    AppContext &m_context;
    const Mode m_mode;
    QString m_modifyingOperator;
    bool m_ready = false;
    bool m_refreshing = false;
    bool m_shownMaximized = false;
    BillListQuery m_listQuery;

    std::unique_ptr<Bill> m_bill;
    std::optional<MemberRecord> m_billMember;

    QPushButton *m_newWalkIn = nullptr;
    QPushButton *m_newMember = nullptr;
    QPushButton *m_modify = nullptr;
    QPushButton *m_close = nullptr;
    DataGrid *m_bills = nullptr;
    QButtonGroup *m_todayFilter = nullptr;
    QButtonGroup *m_dayFilter = nullptr;
    QDateEdit *m_date = nullptr;
    MemberPanel *m_memberPanel = nullptr;
    QLineEdit *m_consumeId = nullptr;
    QLineEdit *m_manualNumber = nullptr;
    QComboBox *m_payType = nullptr;
    QPushButton *m_pay = nullptr;
    QPushButton *m_reprint = nullptr;
    QTabWidget *m_pages = nullptr;
    QPushButton *m_addLine = nullptr;
    QPushButton *m_deleteLine = nullptr;
    DataGrid *m_lineGrid = nullptr;
    BillLinesModel *m_lines = nullptr;
};

// "前台POS": today's bills, new walk-in and member bills, checkout.
class Tfmpos_tem final : public PosWindow
{
    Q_OBJECT
public:
    explicit Tfmpos_tem(AppContext &context, QWidget *parent = nullptr);
};

// "单据修改界面": every bill, paid bills reopened and paid again.
class Tfmpos_temedit final : public PosWindow
{
    Q_OBJECT
public:
    explicit Tfmpos_temedit(AppContext &context, QWidget *parent = nullptr);
};

} // namespace kirn::frontdesk
