#pragma once

#include "bill/PickedService.h"
#include "member/MemberRecord.h"
#include "pos/MemberLookup.h"
#include "pos/PosMode.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace kirn {
class AppContext;
class TFmMain;
}

namespace kirn::frontdesk {

class Bill;
class BillHeaderPanel;
class BillLinesPanel;
class BillListPanel;
class MemberPanel;
class PosTopBar;

// The cashier's window, shared by the front desk (Tfmpos_tem) and bill modification
// (Tfmpos_temedit). It composes the panels — the bill list with its filters, the member panel,
// the bill's header and its lines — and routes what they ask for: the current bill is the row of
// the list, priced and totalled by the bill model; its member is the one whose card the bill was
// opened for.
class PosWindow : public QWidget
{
    Q_OBJECT

public:
    ~PosWindow() override;

    PosMode mode() const { return m_mode; }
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
    PosWindow(AppContext &context, PosMode mode, QWidget *parent);
    void closeEvent(QCloseEvent *event) override;

private:
    void connectPanels();
    void activate();

    // --- the current bill ---
    void loadBill(const QString &id);
    void showBillState();
    void showHeaderState();
    void refreshList();
    bool leaveBill();
    void openWalkInBill();
    void openMemberBill();
    void adoptNewBill(const QString &id);
    void saveTypedHeader(bool refresh);
    void voidBill();

    void reloadBillMember();

    // --- checkout, receipts, modification ---
    void checkout();
    void reprint();
    void printReceipt();
    void enterModification();
    void reopenBill();
    void closeWindow();
    TFmMain *mainWindow() const;

    AppContext &m_context;
    const PosMode m_mode;
    MemberLookup m_members;
    QString m_modifyingOperator;
    bool m_shownMaximized = false;

    std::unique_ptr<Bill> m_bill;
    std::optional<MemberRecord> m_billMember;

    PosTopBar *m_topBar = nullptr;
    BillListPanel *m_list = nullptr;
    MemberPanel *m_memberPanel = nullptr;
    BillHeaderPanel *m_header = nullptr;
    BillLinesPanel *m_lines = nullptr;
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
