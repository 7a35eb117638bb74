/*
 * Test helpers that drive the front-desk PosWindow the way a cashier would. Controls are looked up
 * by object name, and a warning names any that cannot be found. Every action that opens a modal
 * dialog first arms onNextDialog and only then clicks its button, because the click does not
 * return until the armed callback has closed the dialog. Settlement says how to fill in the
 * checkout dialog, and Seen brings back what that dialog showed just before it closed.
 */
#pragma once

// Drives the front-desk windows the way a cashier does: controls found by object name, modal
// dialogs answered as they come up.

#include "PosFixture.h"
#include "bill/Bill.h"
#include "checkout/Tfm_sk.h"
#include "modification/Tfmconedt.h"
#include "picker/Tfmbf_ser.h"
#include "pos/PosWindow.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/ShiftedPasswordEdit.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <optional>

namespace kirn::test::pos {

// Chooses the service with this number in the service picker and confirms it.
inline void chooseService(frontdesk::Tfmbf_ser &picker, const QString &serverId)
{
    // Each top-level service type is made current in turn and the grid's rows are scanned for the
    // number. The first match is selected and confirmed with BitBtn1.
    auto *tree = picker.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    auto *grid = picker.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    for (int t = 0; t < tree->topLevelItemCount(); ++t) {
        tree->setCurrentItem(tree->topLevelItem(t));
        for (int row = 0; row < grid->rowCountOfResult(); ++row) {
            if (grid->value(row, QStringLiteral("ServerID")).toString() == serverId) {
                grid->setCurrentRow(row);
                QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
                return;
            }
        }
    }
    // Rejecting closes the modal picker, so a missing service makes the test fail instead of
    // leaving the click waiting.
    qWarning("no service %s", qPrintable(serverId));
    picker.reject();
}

// How the cashier settles the checkout dialog.
struct Settlement
{
    // An unset optional leaves the dialog's own value. Set values go in as coupon, received
    // amount, then overwrite, all before the password is typed.
    std::optional<double> coupon;
    std::optional<double> received;
    QString password;                    // typed, member card payments
    bool enterInPassword = false;        // Enter in the password box
    bool passwordButton = false;         // "确定" beside the password box
    std::optional<double> overwrite;     // typed into 折后金额 before the password
    bool cancel = false;                 // "关闭" instead of "确定"
};

class PosDriver
{
public:
    // Only a reference is kept, so the window must outlive the driver.
    explicit PosDriver(frontdesk::PosWindow &window) : w(window) {}

    template <typename T = QWidget>
    T *find(const char *name) const
    {
        // findChild searches all descendants, not only direct children, and returns null when no
        // widget has the name.
        T *child = w.findChild<T *>(QString::fromLatin1(name));
        if (!child)
            qWarning("no control %s", name);
        return child;
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    bool enabled(const char *name) const { return find(name)->isEnabled(); }
    QString text(const char *name) const { return find<QLineEdit>(name)->text(); }
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    DataGrid *bills() const { return find<DataGrid>("DBGridEh1"); }
    DataGrid *lines() const { return find<DataGrid>("DBGridEh2"); }
    int billCount() const { return bills()->rowCountOfResult(); }
    // An empty id means no bill is current.
    QString currentBillId() const { return w.currentBill() ? w.currentBill()->header().consumeId : QString(); }
    void selectBill(int row) const { bills()->setCurrentRow(row); }
    void selectBill(const QString &id) const
    {
        // Selects the first listed row whose ConsumeID matches; a missing bill only gives a
        // warning.
        for (int row = 0; row < billCount(); ++row)
            if (bills()->value(row, QStringLiteral("ConsumeID")).toString() == id)
                return selectBill(row);
        qWarning("bill %s not listed", qPrintable(id));
    }

    // "业务筛选" (or bill modification's "过滤：") item by its text.
    void filter(const QString &item, const char *group = "RadioGroup1") const
    {
        // The group defaults to the front desk's filter box; bill modification passes its own
        // group name.
        for (QRadioButton *radio : find<QGroupBox>(group)->findChildren<QRadioButton *>())
            if (radio->text() == item) {
                QTest::mouseClick(radio, Qt::LeftButton);
                return;
            }
        qWarning("no filter %s", qPrintable(item));
    }

    // The card number typed and Enter pressed.
    void lookUp(const QString &card) const
    {
        QLineEdit *box = find<QLineEdit>("edtICID");
        box->setText(card);
        // The Return key, not a button, starts the lookup.
        QTest::keyClick(box, Qt::Key_Return);
    }

    void openWalkIn() const { click("SpeedButton10"); }
    void openMember(const QString &card) const
    {
        // The card number is only set here, without Return; the member is opened by the button.
        find<QLineEdit>("edtICID")->setText(card);
        click("SpeedButton3");
    }

    // "进入修改单据", confirmed with an operator's name and password.
    void authorise(const QString &name, const QString &password) const
    {
        // Armed before the click because the click blocks while the modal dialog is open. The
        // callback picks the operator, types the password and confirms.
        onNextDialog<frontdesk::Tfmconedt>([name, password](frontdesk::Tfmconedt &dialog) {
            dialog.findChild<QComboBox *>(QStringLiteral("cmbname"))->setCurrentText(name);
            QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("Edit2")), password);
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        click("spedit");
    }

    void addService(const QString &serverId) const
    {
        onNextDialog<frontdesk::Tfmbf_ser>([serverId](frontdesk::Tfmbf_ser &picker) { chooseService(picker, serverId); });
        click("bntADDserver");
    }

    // Presses 收款 and settles the dialog; the dialog's state just before it closes goes to `seen`.
    struct Seen
    {
        QString dialogClass;
        bool walkInPage = false;
        bool memberPage = false;
        QString change;
        double received = 0;
        double discounted = 0;
        QString serviceDiscount;
        QString balance;
        QString passwordLeft;          // the password box after Enter
        bool passwordFocused = false;  // ... and whether it has the focus
    };
    Seen pay(const Settlement &s) const
    {
        Seen seen;
        onNextDialog<frontdesk::Tfm_sk>([s, &seen](frontdesk::Tfm_sk &dialog) {
            auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("pgcnt"));
            // Keeps only the class name after the last "::", so "kirn::frontdesk::Tfm_sk" becomes
            // "Tfm_sk".
            seen.dialogClass = QString::fromLatin1(dialog.metaObject()->className()).section(QStringLiteral("::"), -1);
            // A page counts as shown only if its tab is visible and also current.
            seen.walkInPage = pages->isTabVisible(0) && pages->currentIndex() == 0;
            seen.memberPage = pages->isTabVisible(1) && pages->currentIndex() == 1;
            auto *coupon = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("dbTicketMoney"));
            auto *received = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("realmoney"));
            auto *discounted = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("dismoney"));
            auto *password = dialog.findChild<ShiftedPasswordEdit *>(QStringLiteral("pwd"));
            if (s.coupon)
                coupon->setValue(*s.coupon);
            if (s.received)
                received->setValue(*s.received);
            if (s.overwrite)
                discounted->setValue(*s.overwrite);
            if (!s.password.isEmpty())
                QTest::keyClicks(password, s.password);
            // The password box and the focus are read right after Return, before the password
            // button and the final figures can change them.
            if (s.enterInPassword) {
                QTest::keyClick(password, Qt::Key_Return);
                seen.passwordLeft = password->text();
                seen.passwordFocused = QApplication::focusWidget() == password;
            }
            if (s.passwordButton)
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn3")), Qt::LeftButton);
            // The figures are read after all input, so they hold the dialog's recomputed values.
            seen.change = dialog.findChild<QLineEdit *>(QStringLiteral("givemoney"))->text();
            seen.received = received->value();
            seen.discounted = discounted->value();
            seen.serviceDiscount = dialog.findChild<QLineEdit *>(QStringLiteral("edtdiscount"))->text();
            seen.balance = dialog.findChild<QLineEdit *>(QStringLiteral("edtremainmoney"))->text();
            // BitBtn2 cancels and BitBtn1 confirms.
            QTest::mouseClick(dialog.findChild<QPushButton *>(s.cancel ? QStringLiteral("BitBtn2") : QStringLiteral("BitBtn1")),
                              Qt::LeftButton);
        });
        click("bntpay");
        // seen is filled by the callback while the click's modal loop runs. If no checkout dialog
        // appears within the wait, seen keeps its defaults.
        return seen;
    }

    frontdesk::PosWindow &w;
};

} // namespace kirn::test::pos
