#include "ExactMoney.h"
#include "PosDriver.h"
#include "WindowCatalog.h"
#include "db/DemoData.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"
#include "pos/MemberPanel.h"
#include "ui/DisplayFormat.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QtTest>

using namespace kirn;
using namespace kirn::frontdesk;
using namespace kirn::test::pos;
using kirn::test::TestEnvironment;

namespace {

// The program's main window with every window registered, all menus allowed.
struct MainWindowRig
{
    explicit MainWindowRig(TestEnvironment &env)
    {
        registerAllWindows(registry);
        main = std::make_unique<TFmMain>(env.context(), registry);
        main->applyPermissions(OperatorPermissions::everything());
        main->show();
    }

    template <typename Window>
    Window *only() const
    {
        const QList<QMdiSubWindow *> subs = main->mdiArea()->subWindowList();
        if (subs.size() != 1)
            return nullptr;
        return qobject_cast<Window *>(subs.first()->widget());
    }

    WindowRegistry registry;
    std::unique_ptr<TFmMain> main;
};

double balanceOf(TestEnvironment &env, const QString &card)
{
    return env.scalar("SELECT MemberRemainSuM FROM Member WHERE MemberCardID = ?", {card}).toDouble();
}

// A key typed where the focus of `window` is (the window itself when nothing in it has focus).
void key(QWidget *window, Qt::Key k)
{
    QWidget *focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window, k);
}

void typeIn(QWidget *window, const QString &text)
{
    QWidget *focus = window->focusWidget();
    QTest::keyClicks(focus ? focus : window, text);
}

// Characters a key press cannot name (a Chinese character typed through the input method).
void typeChinese(QWidget *window, const QString &text)
{
    QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &release);
    }
}

// An accelerator of a caption (Alt + the underlined letter) in the window holding `w`. The
// offscreen platform does not hand activation back when a dialog closes, as a desktop does.
void accelerator(QWidget *w, Qt::Key k)
{
    QWidget *window = w->window();
    if (QApplication::activeWindow() != window) {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QTest::keyClick(w, k, Qt::AltModifier);
}


} // namespace

class TestFrontDeskFlow : public QObject
{
    Q_OBJECT

private slots:
    // From the menu: a member pays by card, an operator authorises a change, the bill is
    // reopened in the modification window and paid again; closing brings the front desk back.
    void modificationThroughTheMainWindow()
    {
        TestEnvironment env;
        addShop(env);
        MainWindowRig rig(env);
        rig.main->entry(QStringLiteral("C2"))->trigger();
        auto *front = rig.only<Tfmpos_tem>();
        QVERIFY(front);
        PosDriver pos(*front);
        pos.openMember(QStringLiteral("0002"));
        pos.addService(QStringLiteral("0102"));
        const QString id = pos.currentBillId();
        Settlement s;
        s.password = QStringLiteral("222");
        env.prompter.queue(PromptAnswer::Cancel);
        pos.pay(s);
        const MemberFigures paid = figures(env, "0002");
        KIRN_COMPARE_EXACT(paid.remainSum, 428.0);
        QVERIFY(pos.enabled("spedit"));

        onNextDialog<Tfmconedt>([](Tfmconedt &dialog) {
            dialog.findChild<QComboBox *>(QStringLiteral("cmbname"))->setCurrentText(QString::fromUtf8(ModifierName));
            QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("Edit2")), QString::fromLatin1(ModifierPassword));
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        pos.click("spedit");
        QTRY_VERIFY(rig.only<Tfmpos_temedit>());
        auto *edit = rig.only<Tfmpos_temedit>();
        QCOMPARE(edit->windowTitle(), QStringLiteral("单据修改界面"));
        QCOMPARE(edit->modifyingOperator(), QString::fromUtf8(ModifierName));
        PosDriver fix(*edit);
        QVERIFY(!edit->findChild<QPushButton *>(QStringLiteral("SpeedButton10")));
        QCOMPARE(fix.button("bntpay")->text(), QStringLiteral("保存单据(&Q)"));
        QCOMPARE(fix.button("spedit")->text(), QStringLiteral("单击单据&X"));
        // Every bill of every day; the newest is current.
        QCOMPARE(fix.billCount(), 3);
        QCOMPARE(fix.currentBillId(), id);
        QVERIFY(fix.enabled("spedit") && fix.enabled("SPT_reprt") && !fix.enabled("bntpay"));

        // Reopening asks first; No, the default, leaves the bill paid.
        env.prompter.queue(PromptAnswer::No);
        fix.click("spedit");
        QCOMPARE(env.prompter.messages.last().text, QStringLiteral("确定要重新打开已结账单 %1 吗？").arg(id));
        QCOMPARE(env.prompter.messages.last().defaultAnswer, PromptAnswer::No);
        QVERIFY(edit->currentBill()->isPaid());
        QCOMPARE(figures(env, "0002"), paid);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM logrecord").toInt(), 0);
        env.prompter.queue(PromptAnswer::Yes);
        fix.click("spedit");
        KIRN_COMPARE_EXACT(figures(env, "0002").remainSum, 500.0);
        QCOMPARE(env.scalar("SELECT logoperator || ' ' || logmemo FROM logrecord").toString(),
                 QString::fromUtf8(ModifierName) + QStringLiteral(" 修改收银单据号：") + id);
        QVERIFY(!fix.enabled("spedit") && !fix.enabled("SPT_reprt"));
        QVERIFY(fix.enabled("bntpay") && fix.enabled("bntADDserver") && fix.lines()->isEnabled());
        verifyBalanceOfRecord(env, "0002");

        env.prompter.queue(PromptAnswer::Cancel);
        const PosDriver::Seen seen = fix.pay(s);
        QCOMPARE(seen.dialogClass, QStringLiteral("Tfm_skedit"));
        QCOMPARE(figures(env, "0002"), paid);
        QCOMPARE(billValue(env, id), 1);
        verifyBalanceOfRecord(env, "0002");

        // "按日期" on a day without bills lists none; "全部" lists them all again.
        fix.find<QDateEdit>("DateEdit1")->setDate(QDate(2026, 12, 2));
        fix.filter(QStringLiteral("按日期"), "RadioGroup2");
        QCOMPARE(fix.billCount(), 0);
        fix.find<QDateEdit>("DateEdit1")->setDate(QDate(2026, 12, 12));
        QCOMPARE(fix.billCount(), 1);
        fix.filter(QStringLiteral("全部"), "RadioGroup2");
        QCOMPARE(fix.billCount(), 3);

        fix.click("SpeedButton8");
        QTRY_VERIFY(rig.only<Tfmpos_tem>());
    }

    // The walk-through of a cashier's day on the demo shop, by keyboard.
    void cashierWalkThroughByKeyboard()
    {
        TestEnvironment env;
        QSqlDatabase db = env.db();
        QString error;
        QVERIFY2(demo::insertDemoData(db, QDate(2026, 12, 12), &error), qPrintable(error));
        env.context().reloadParameters();
        env.context().loggedInOperator().loginName = QString::fromUtf8(demo::CashierLogin);
        env.context().loggedInOperator().powerGroupId = QStringLiteral("02");
        MainWindowRig rig(env);
        QApplication::setActiveWindow(rig.main.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.main.get()));
        rig.main->entry(QStringLiteral("C2"))->trigger();
        auto *front = rig.only<Tfmpos_tem>();
        QVERIFY(front);
        PosDriver pos(*front);
        const int billsBefore = pos.billCount();

        // A walk-in bill, two services, cash with change, the receipt.
        accelerator(front, Qt::Key_S);
        QTRY_COMPARE(pos.billCount(), billsBefore + 1);
        const QString walkIn = pos.currentBillId();
        QTRY_COMPARE(QApplication::focusWidget(), pos.find("dbedtmanid"));
        typeIn(front, QStringLiteral("a12"));
        key(front, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), pos.find("dbpaytype"));
        onNextDialog<Tfmbf_ser>([](Tfmbf_ser &picker) { key(&picker, Qt::Key_Return); });
        accelerator(front, Qt::Key_F);
        QTRY_COMPARE(front->currentBill()->lineCount(), 1);
        onNextDialog<Tfmbf_ser>([](Tfmbf_ser &picker) {
            picker.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->setFocus();
            key(&picker, Qt::Key_Down);
            key(&picker, Qt::Key_Return);

        });
        accelerator(front, Qt::Key_F);
        QTRY_COMPARE(front->currentBill()->lineCount(), 2);
        KIRN_COMPARE_EXACT(front->currentBill()->header().money, 96.0);
        QString change;
        onNextDialog<Tfm_sk>([&change](Tfm_sk &dialog) {
            key(&dialog, Qt::Key_Return);             // no coupon
            typeIn(&dialog, QStringLiteral("100"));    // received
            key(&dialog, Qt::Key_Return);
            change = dialog.findChild<QLineEdit *>(QStringLiteral("givemoney"))->text();
            key(&dialog, Qt::Key_Return);             // 确定
        });
        const int pagesBefore = int(env.pageOutput.pages.size());
        accelerator(front, Qt::Key_Q);
        QTRY_VERIFY(front->currentBill()->isPaid());
        QCOMPARE(change, QStringLiteral("￥4.00"));
        QCOMPARE(env.scalar("SELECT ConsumeManID FROM Consume WHERE ConsumeID = ?", {walkIn}).toString(), QStringLiteral("A12"));
        KIRN_COMPARE_EXACT(env.scalar("SELECT ConsumeCash FROM Consume WHERE ConsumeID = ?", {walkIn}).toDouble(), 96.0);
        QCOMPARE(env.pageOutput.pages.size(), pagesBefore + 1);
        QVERIFY(test::textsOf(env.pageOutput.lastPage()).contains(QStringLiteral("应付金额:￥96.00")));
        // The cash receipt says what was handed over and the change the dialog showed.
        QVERIFY(test::textsOf(env.pageOutput.lastPage()).contains(QStringLiteral("实收金额:￥100.00")));
        QVERIFY(test::textsOf(env.pageOutput.lastPage()).contains(QStringLiteral("找    零:￥4.00")));
        accelerator(front, Qt::Key_P); // the receipt once more
        QTRY_COMPARE(env.pageOutput.pages.size(), pagesBefore + 2);
        // The reprint at once is the same receipt.
        QVERIFY(test::textsOf(env.pageOutput.lastPage()).contains(QStringLiteral("实收金额:￥100.00")));

        // A member bill by card number, paid from the card with the password.
        const QString card = QStringLiteral("1001");
        const double balance = balanceOf(env, card);
        QLineEdit *cardBox = pos.find<QLineEdit>("edtICID");
        cardBox->setFocus();
        typeIn(front, card);
        key(front, Qt::Key_Return);
        QCOMPARE(pos.text("MemberName"), QStringLiteral("王丽"));
        accelerator(front, Qt::Key_H);
        QTRY_COMPARE(front->currentBill() ? front->currentBill()->header().consumeName : QString(), QStringLiteral("王丽"));
        const QString memberBill = pos.currentBillId();
        onNextDialog<Tfmbf_ser>([](Tfmbf_ser &picker) { key(&picker, Qt::Key_Return); });
        accelerator(front, Qt::Key_F);
        QTRY_COMPARE(front->currentBill()->lineCount(), 1);
        const double amount = front->currentBill()->header().money.toYuan();
        QCOMPARE(amount, 34.2); // 38 at the silver card's 90 %
        onNextDialog<Tfm_sk>([](Tfm_sk &dialog) {
            typeIn(&dialog, QStringLiteral("123456"));
            key(&dialog, Qt::Key_Return); // password checked, amount after discount
            key(&dialog, Qt::Key_Return); // on to 确定
            key(&dialog, Qt::Key_Return);
        });
        accelerator(front, Qt::Key_Q);
        QTRY_VERIFY(front->currentBill()->isPaid());
        KIRN_COMPARE_CENTS(balanceOf(env, card), balance - amount);
        QCOMPARE(pos.text("MemberRemainSuM"), test::yuanText(balance - amount));
        verifyBalanceOfRecord(env, "1001");

        // Reopened in the modification window and paid again.
        onNextDialog<Tfmconedt>([](Tfmconedt &dialog) {
            key(&dialog, Qt::Key_Backtab);                               // back to the names
            typeChinese(&dialog, QString::fromUtf8(demo::ManagerLogin).left(1)); // the manager's name
            QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cmbname"))->currentText(),
                     QString::fromUtf8(demo::ManagerLogin));
            key(&dialog, Qt::Key_Tab);
            typeIn(&dialog, QString::fromLatin1(demo::ManagerPassword));
            key(&dialog, Qt::Key_Return);
            key(&dialog, Qt::Key_Return);
        });
        accelerator(front, Qt::Key_X);
        QTRY_VERIFY(rig.only<Tfmpos_temedit>());
        auto *edit = rig.only<Tfmpos_temedit>();
        PosDriver fix(*edit);
        QCOMPARE(fix.currentBillId(), memberBill);
        env.prompter.queue(PromptAnswer::Yes); // 确定要重新打开已结账单 … 吗？
        accelerator(edit, Qt::Key_X);
        QTRY_VERIFY(!edit->currentBill()->isPaid());
        QCOMPARE(balanceOf(env, card), balance);
        onNextDialog<Tfm_sk>([](Tfm_sk &dialog) {
            typeIn(&dialog, QStringLiteral("123456"));
            key(&dialog, Qt::Key_Return);
            key(&dialog, Qt::Key_Return);
            key(&dialog, Qt::Key_Return);
        });
        accelerator(edit, Qt::Key_Q);
        QTRY_VERIFY(edit->currentBill()->isPaid());
        KIRN_COMPARE_CENTS(balanceOf(env, card), balance - amount);
        verifyBalanceOfRecord(env, "1001");
        accelerator(edit, Qt::Key_C);
        QTRY_VERIFY(rig.only<Tfmpos_tem>());
        // Only the receipt questions and the reopening's were asked.
        for (const QString &text : env.prompter.texts())
            QVERIFY2(text == QStringLiteral("打印收款单据吗？") || text == QStringLiteral("确定要重新打印此消费单据吗?")
                         || text == QStringLiteral("确定要重新打开已结账单 %1 吗？").arg(memberBill),
                     qPrintable(text));
    }

    // At 1366×768 and larger the front desk fills the main window's work area: nothing in it is
    // squeezed onto something else, the line grid takes the height and grows with the screen.
    void frontDeskFillsTheWorkArea_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("lines");
        QTest::newRow("1366x768") << QSize(1366, 768) << 8;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 16;
    }
    void frontDeskFillsTheWorkArea()
    {
        QFETCH(QSize, screen);
        QFETCH(int, lines);
        TestEnvironment env;
        addShop(env);
        MainWindowRig rig(env);
        rig.main->resize(screen);
        QCoreApplication::processEvents();
        rig.main->entry(QStringLiteral("C2"))->trigger();
        auto *front = rig.only<Tfmpos_tem>();
        QVERIFY(front);
        auto *sub = qobject_cast<QMdiSubWindow *>(front->parentWidget());
        QTRY_VERIFY(sub->isMaximized());
        // Whatever runs once the window is up leaves it filling the area.
        QTest::qWait(50);
        const QSize area = rig.main->mdiArea()->viewport()->size();
        QCOMPARE(sub->size(), area);
        QVERIFY2(front->minimumSizeHint().height() <= front->height(),
                 qPrintable(QStringLiteral("needs %1, has %2").arg(front->minimumSizeHint().height()).arg(front->height())));
        PosDriver pos(*front);
        pos.openWalkIn();
        for (int i = 0; i < lines + 1; ++i)
            QVERIFY(front->addService(PickedService{QStringLiteral("0101"), QStringLiteral("洗剪吹"), kirn::Money::fromCents(50'00), QStringLiteral("01"), false}));
        DataGrid *grid = pos.lines();
        const int rowHeight = grid->rowHeight(0);
        QVERIFY2(grid->viewport()->height() >= lines * rowHeight,
                 qPrintable(QStringLiteral("%1 lines shown").arg(grid->viewport()->height() / rowHeight)));
        // The panels on the right share the width; none sticks out of the window.
        for (const char *name : {"GroupBox4", "GroupBox5", "PageControl1", "DBGridEh1"}) {
            QWidget *panel = pos.find(name);
            const QRect inWindow(panel->mapTo(front, QPoint(0, 0)), panel->size());
            QVERIFY2(front->rect().contains(inWindow), name);
        }
        QVERIFY(pos.find("GroupBox4")->width() > front->width() / 2);
        // The photo, the figures, the memo and the step lines each have their own place.
        QWidget *memberPanel = pos.find("GroupBox4");
        QList<QWidget *> parts;
        for (QWidget *w : memberPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                parts << w;
        QVERIFY(parts.size() > 20);
        for (int i = 0; i < parts.size(); ++i)
            for (int j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!parts[i]->geometry().intersects(parts[j]->geometry()),
                         qPrintable(parts[i]->objectName() + QLatin1Char('/') + parts[j]->objectName()));
    }

private:
    static int billValue(TestEnvironment &env, const QString &id)
    {
        return env.scalar("SELECT ConsumePayBoolean FROM Consume WHERE ConsumeID = ?", {id}).toInt();
    }
};

QTEST_MAIN(TestFrontDeskFlow)
#include "tst_frontdeskflow.moc"
