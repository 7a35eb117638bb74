#include "PosDriver.h"
#include "picker/Tfmbf_employee.h"

#include <QApplication>
#include <QSqlQuery>
#include <QtTest>

using namespace kirn;
using namespace kirn::frontdesk;
using namespace kirn::test::pos;
using kirn::test::TestEnvironment;

namespace {

const QString Unknown = QStringLiteral("没有这个工号的在职员工");

// Two stylists and an assistant in service, a stylist who has left; stylists of level 01 take
// 10 % of a line's performance and 20 % when asked for, assistants ￥2.50 per unit.
void addStaff(TestEnvironment &env)
{
    QVERIFY(env.exec("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES ('01', '发型师'), ('03', '助理')"));
    QVERIFY(env.exec("INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID, EmployeeActive) VALUES"
                     " ('A01', '阿杰', '01', 1), ('D01', '陈总监', '01', 1), ('Z01', '小周', '03', 1),"
                     " ('X01', '老王', '01', 0)"));
    QVERIFY(env.exec("INSERT INTO CommissionRule (RuleTarget, EmployeeLevelID, RuleRole, Designated, RuleMode, RuleValue)"
                     " VALUES ('all', '01', '主', NULL, 'percent', 10), ('all', '01', '主', 1, 'percent', 20),"
                     " ('all', NULL, '助', NULL, 'unit', 2.5)"));
}

// The POS window shown and active, with a walk-in bill of a cut (0101, ￥50.00) and a care
// (0201, ￥30.00).
struct Desk
{
    Desk()
    {
        addShop(env);
        addStaff(env);
        window = std::make_unique<Tfmpos_tem>(env.context());
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        pos = std::make_unique<PosDriver>(*window);
        pos->openWalkIn();
        pos->addService(QStringLiteral("0101"));
        pos->addService(QStringLiteral("0201"));
        QCOMPARE(window->currentBill()->lineCount(), 2);
    }

    DataGrid *grid() const { return pos->lines(); }

    // The cell of `field` on `row` made current by the arrow keys, as the cashier moves there.
    void moveTo(int row, const char *field) const
    {
        DataGrid *g = grid();
        // Back from a picker, the cashier's window is the active one again.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        g->setFocus();
        QTRY_VERIFY(g->hasFocus());
        if (g->currentIndex().row() < 0)
            g->setCurrentIndex(g->model()->index(0, 0));
        const int column = g->columnOf(QString::fromLatin1(field));
        for (int i = 0; i < 40 && g->currentIndex().row() != row; ++i)
            QTest::keyClick(g, g->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
        for (int i = 0; i < 40 && g->currentIndex().column() != column; ++i)
            QTest::keyClick(g, g->currentIndex().column() < column ? Qt::Key_Right : Qt::Key_Left);
        QCOMPARE(g->currentIndex().row(), row);
        QCOMPARE(g->currentIndex().column(), column);
    }

    // Keys typed where the focus is, then Enter.
    static void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The cell editor hands its text over once the key has been handled.
        QCoreApplication::processEvents();
    }

    QString shown(int row, const char *field) const { return grid()->displayText(row, grid()->columnOf(QString::fromLatin1(field))); }
    const BillLine &line(int row) const { return window->currentBill()->line(row); }

    TestEnvironment env;
    std::unique_ptr<Tfmpos_tem> window;
    std::unique_ptr<PosDriver> pos;
};

QStringList commissionRows(TestEnvironment &env, const QString &consumeId)
{
    QSqlQuery q(env.db());
    q.prepare("SELECT c.EmployeeID, c.Role, c.Designated, c.Performance, c.Commission FROM LineCommission c"
              " JOIN ServerConsume l ON l.ServerconsumeID = c.ServerconsumeID"
              " WHERE c.ConsumeID = ? ORDER BY l.ServerID, c.Role");
    q.addBindValue(consumeId);
    QStringList rows;
    if (!q.exec())
        return {q.lastError().text()};
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(q.value(0).toString(), q.value(1).toString())
                    .arg(q.value(2).toInt())
                    .arg(qRound64(q.value(3).toDouble() * 100))
                    .arg(qRound64(q.value(4).toDouble() * 100));
    return rows;
}

} // namespace

// Stylists on the lines of the cashier's window: typed or picked by keyboard alone, checked
// against the staff in service, required at checkout when the shop says so, and fixed with the
// bill's commission when it is paid.
class TestPosStaff : public QObject
{
    Q_OBJECT

private slots:
    void columnsOfTheServiceLines()
    {
        Desk desk;
        QStringList titles;
        for (const QString field : {"EmployeeID", "EmployeeName", "AssistantID", "Designated"})
            titles << desk.grid()->column(desk.grid()->columnOf(field)).title;
        QCOMPARE(titles, (QStringList{"技师|工号", "技师|姓名", "助理", "指定"}));
        QVERIFY(desk.env.prompter.messages.isEmpty());
    }

    // The whole entry by keyboard: 工号 typed (the name follows), the assistant, 指定 with Space;
    // a line added afterwards starts with the stylist of the line before it. Paid, the bill
    // fixes each person's performance and commission.
    void keyboardOnlyEntryAndPayment()
    {
        Desk desk;
        desk.moveTo(0, "EmployeeID");
        Desk::type(QStringLiteral("A01"));
        QCOMPARE(desk.line(0).employeeId, QStringLiteral("A01"));
        QCOMPARE(desk.shown(0, "EmployeeName"), QStringLiteral("阿杰"));
        desk.moveTo(0, "AssistantID");
        Desk::type(QStringLiteral("Z01"));
        desk.moveTo(0, "Designated");
        QTest::keyClick(desk.grid(), Qt::Key_Space);
        QVERIFY(desk.line(0).designated);
        QCOMPARE(desk.shown(0, "Designated"), QStringLiteral("√"));
        QTest::keyClick(desk.grid(), Qt::Key_Space);
        QVERIFY(!desk.line(0).designated);
        QTest::keyClick(desk.grid(), Qt::Key_Space);
        // The second line was added before the stylist was known: it has none.
        QCOMPARE(desk.line(1).employeeId, QString());
        desk.moveTo(1, "EmployeeID");
        Desk::type(QStringLiteral("D01"));
        QCOMPARE(desk.shown(1, "EmployeeName"), QStringLiteral("陈总监"));
        // A line added now takes D01 from the line before it, not the assistant nor 指定.
        desk.pos->addService(QStringLiteral("0102"));
        QCOMPARE(desk.line(2).employeeId, QStringLiteral("D01"));
        QCOMPARE(desk.line(2).assistantId, QString());
        QVERIFY(!desk.line(2).designated);
        QCOMPARE(desk.shown(2, "EmployeeName"), QStringLiteral("陈总监"));
        QVERIFY(desk.env.prompter.messages.isEmpty());

        const QString id = desk.pos->currentBillId();
        desk.env.prompter.queue(PromptAnswer::Cancel); // no receipt
        desk.pos->pay(Settlement{});
        QVERIFY(desk.window->currentBill()->isPaid());
        // 50 + 30 + 80 = 160, each line's performance its own money: 阿杰 20 % of 50 asked for,
        // 小周 ￥2.50, 陈总监 10 % of 30 and of 80.
        QCOMPARE(commissionRows(desk.env, id), (QStringList{"A01 主 1 5000 1000", "Z01 助 1 5000 250",
                                                            "D01 主 0 8000 800", "D01 主 0 3000 300"}));
        QCOMPARE(desk.env.scalar("SELECT EmployeeID || '/' || COALESCE(AssistantID, '') || '/' || Designated"
                                 " FROM ServerConsume WHERE ServerID = '0101'").toString(),
                 QStringLiteral("A01/Z01/1"));
    }

    // A 工号 that names nobody in service is told and not kept; the cell keeps what it had.
    void unknownEmployeeIsNotKept_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("stylist nobody has") << "EmployeeID" << "Q99";
        QTest::newRow("stylist out of service") << "EmployeeID" << "X01";
        QTest::newRow("assistant nobody has") << "AssistantID" << "Q99";
        QTest::newRow("assistant out of service") << "AssistantID" << "X01";
    }
    void unknownEmployeeIsNotKept()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        Desk desk;
        const QByteArray name = field.toLatin1();
        desk.moveTo(0, name.constData());
        Desk::type(QStringLiteral("A01"));
        Desk::type(typed);
        QCOMPARE(desk.env.prompter.texts(), QStringList{Unknown});
        const BillLine &line = desk.line(0);
        QCOMPARE(field == "EmployeeID" ? line.employeeId : line.assistantId, QStringLiteral("A01"));
        QCOMPARE(desk.shown(0, name.constData()), QStringLiteral("A01"));
        // Emptied, the line has nobody.
        desk.env.prompter.clear();
        QTest::keyClick(desk.grid(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(field == "EmployeeID" ? desk.line(0).employeeId : desk.line(0).assistantId, QString());
        QVERIFY(desk.env.prompter.messages.isEmpty());
    }

    // The picker lists the staff in service; F4 on a 工号 cell or a double-click opens it, Enter
    // takes the current employee, closing it changes nothing.
    void pickerByKeyAndDoubleClick()
    {
        Desk desk;
        QStringList listed;
        desk.moveTo(0, "EmployeeID");
        onNextDialog<staff::Tfmbf_employee>([&listed](staff::Tfmbf_employee &picker) {
            auto *grid = picker.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
            for (int row = 0; row < grid->rowCountOfResult(); ++row)
                listed << grid->value(row, QStringLiteral("EmployeeID")).toString() + QLatin1Char(' ')
                              + grid->value(row, QStringLiteral("EmployeeName")).toString();
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::keyClick(desk.grid(), Qt::Key_F4);
        QCOMPARE(listed, (QStringList{"A01 阿杰", "D01 陈总监", "Z01 小周"}));
        QCOMPARE(desk.line(0).employeeId, QStringLiteral("D01"));
        QCOMPARE(desk.shown(0, "EmployeeName"), QStringLiteral("陈总监"));

        // A double-click on the assistant's cell of the second line; the last one listed.
        onNextDialog<staff::Tfmbf_employee>([](staff::Tfmbf_employee &picker) {
            auto *grid = picker.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
            grid->setCurrentRow(2);
            QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        DataGrid *grid = desk.grid();
        const QRect cell = grid->visualRect(grid->model()->index(1, grid->columnOf("AssistantID")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(desk.line(1).assistantId, QStringLiteral("Z01"));

        // Closed without a choice: the line keeps its stylist.
        onNextDialog<staff::Tfmbf_employee>([](staff::Tfmbf_employee &picker) {
            QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        });
        desk.moveTo(0, "EmployeeID");
        QTest::keyClick(desk.grid(), Qt::Key_F4);
        QCOMPARE(desk.line(0).employeeId, QStringLiteral("D01"));
        QVERIFY(desk.env.prompter.messages.isEmpty());
    }

    // With "收银时必须输入工号" on, a bill with a line without 工号 is refused before the payment
    // dialog and before anything is written: the first such line is named.
    void requiredStylistRefusesPayment_data()
    {
        QTest::addColumn<QStringList>("stylists");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("second line without") << QStringList{"A01", ""} << true << "第2行服务没有输入工号";
        QTest::newRow("first line without") << QStringList{"", "A01"} << true << "第1行服务没有输入工号";
        QTest::newRow("none, not required") << QStringList{"", ""} << false << "";
        QTest::newRow("every line has one") << QStringList{"A01", "D01"} << true << "";
    }
    void requiredStylistRefusesPayment()
    {
        QFETCH(QStringList, stylists);
        QFETCH(bool, required);
        QFETCH(QString, refusal);
        Desk desk;
        QVERIFY(desk.env.exec("UPDATE MyParameter SET SysStaffRequired = ?", {required ? 1 : 0}));
        desk.env.context().reloadParameters();
        for (int row = 0; row < 2; ++row) {
            if (stylists.at(row).isEmpty())
                continue;
            desk.moveTo(row, "EmployeeID");
            Desk::type(stylists.at(row));
        }
        QCOMPARE(desk.line(0).employeeId, stylists.at(0));
        QCOMPARE(desk.line(1).employeeId, stylists.at(1));
        const QString id = desk.pos->currentBillId();
        const QString header = QStringLiteral("SELECT ConsumeMoney, ConsumeDiscount, ConsumePayBoolean FROM Consume"
                                              " WHERE ConsumeID = ?");
        const QString headerBefore = desk.env.rowText(header, {id});
        if (!refusal.isEmpty()) {
            // "收款" shows the refusal instead of the payment dialog (a dialog would wait here).
            desk.pos->click("bntpay");
            QCOMPARE(desk.env.prompter.texts(), QStringList{refusal});
            QVERIFY(!QApplication::activeModalWidget());
            // Nothing was written.
            QVERIFY(!desk.window->currentBill()->isPaid());
            QCOMPARE(desk.env.rowText(header, {id}), headerBefore);
            QCOMPARE(desk.env.scalar("SELECT count(*) FROM ServerConsume WHERE ConsumeID = ?", {id}).toInt(), 0);
            QCOMPARE(desk.env.scalar("SELECT count(*) FROM LineCommission").toInt(), 0);
            return;
        }
        desk.env.prompter.queue(PromptAnswer::Cancel); // no receipt
        QCOMPARE(desk.pos->pay(Settlement{}).dialogClass, QStringLiteral("Tfm_sk"));
        QVERIFY(desk.window->currentBill()->isPaid());
        QCOMPARE(desk.env.scalar("SELECT count(*) FROM ServerConsume WHERE ConsumeID = ?", {id}).toInt(), 2);
    }
};

QTEST_MAIN(TestPosStaff)
#include "tst_posstaff.moc"
