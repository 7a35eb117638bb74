// 提成方案 driven as the operator drives it: cells edited in place through their editors, the
// buttons clicked, messages answered through the scripted prompter.

#include "TestEnvironment.h"

#include "commission/CommissionRuleRepository.h"
#include "ui/DataGrid.h"
#include "windows/CommissionRuleModel.h"
#include "windows/Tfm_commission.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QtTest>

using namespace kirn;
using namespace kirn::staff;
using kirn::test::TestEnvironment;

// Registers PromptAnswer as a Qt metatype, so that unsavedEditsQuestion_data can declare a
// PromptAnswer column and unsavedEditsQuestion can QFETCH it.
Q_DECLARE_METATYPE(kirn::PromptAnswer)

namespace {

// Seeds two service types with one service each, two employee levels, one goods type holding one
// goods, and two commission rules. The two rules are the rows that Stored spells out. A failing
// insert makes QVERIFY return from this helper and fail the test.
void addShop(TestEnvironment &env)
{
    QVERIFY(env.exec("INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES ('01', '剪发'), ('02', '护理')"));
    QVERIFY(env.exec("INSERT INTO Server (ServerID, ServerName, SerTypeID, ServerPrice) VALUES"
                     " ('0101', '洗剪吹', '01', 50), ('0201', '深层护理', '02', 30)"));
    QVERIFY(env.exec("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES ('01', '发型师'), ('03', '助理')"));
    QVERIFY(env.exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName) VALUES ('G1', '洗护')"));
    QVERIFY(env.exec("INSERT INTO Goods (GoodsID, GoodsName, GoodsTypeID, GoodsPrice) VALUES ('G101', '洗发水', 'G1', 30)"));
    // The first rule leaves TargetCode, Designated and PayKind NULL, and the second leaves
    // EmployeeLevelID NULL. storedRules renders these NULLs as "-". The grid shows them as empty
    // cells, 不限 or 全部职级.
    QVERIFY(env.exec("INSERT INTO CommissionRule (RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated, PayKind,"
                     " RuleMode, RuleValue) VALUES ('all', NULL, '01', '主', NULL, NULL, 'percent', 10),"
                     " ('type', '02', NULL, '助', 1, 'card', 'unit', 3)"));
}

// Holds a Tfm_commission and drives its grid the way a user would. The constructor shows the
// window and waits until the window system has exposed it, before any cell is edited.
class Window
{
public:
    explicit Window(TestEnvironment &env) : window(env.context())
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    DataGrid &grid() { return *window.grid(); }
    QPushButton *button(const char *name) { return window.findChild<QPushButton *>(QLatin1String(name)); }

    // What a row shows, column by column.
    QString rowText(int row)
    {
        // Joins the displayText of every column with '|'. An empty cell therefore appears as
        // nothing between two bars, as in "全部服务|||发型师|…", where the code and the name of an 'all'
        // rule are empty.
        QStringList cells;
        for (int c = 0; c < grid().columnCount(); ++c)
            cells << grid().displayText(row, c);
        return cells.join(QLatin1Char('|'));
    }

    // Opens the editor of a cell and chooses an entry by its text, as a click in the list does.
    void choose(int row, const char *field, const QString &text)
    {
        // columnOf turns the field name into the grid's column, so the calls below do not depend
        // on the column order.
        const QModelIndex index = grid().model()->index(row, grid().columnOf(QLatin1String(field)));
        grid().setCurrentIndex(index);
        grid().edit(index);
        // The open editor is found by its object name under the viewport. If the cell opened no
        // combo box, QVERIFY2 returns with the field name as the message.
        auto *box = grid().viewport()->findChild<QComboBox *>(QStringLiteral("ruleChoice"));
        QVERIFY2(box, field);
        const int at = box->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        box->setCurrentIndex(at);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a
        // click in the list would. Return then commits the choice and closes the editor.
        emit box->activated(at);
        QTest::keyClick(box, Qt::Key_Return);
        // processEvents runs the work the commit queued. Sending the DeferredDelete events
        // destroys the closed editor now, so the next findChild cannot find the old editor instead
        // of the new one.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Types a value into the value cell and confirms it with Enter.
    void typeValue(int row, const QString &typed)
    {
        const QModelIndex index = grid().model()->index(row, grid().columnOf(QStringLiteral("RuleValue")));
        grid().setCurrentIndex(index);
        grid().edit(index);
        auto *box = grid().viewport()->findChild<QDoubleSpinBox *>(QStringLiteral("ruleValue"));
        QVERIFY(box);
        // Selecting all first makes the typed text replace the shown value: "25.5" becomes 25.50,
        // not text appended to the old 3.00.
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Tfm_commission window;
};

// Reads every rule in RuleID order and renders each as its eight columns joined by '|', with NULL
// as "-". The seeded type rule, for example, reads "type|02|-|助|1|card|unit|3". A failed query
// yields the single entry "<failed>", which matches no expected list.
QStringList storedRules(TestEnvironment &env)
{
    QSqlQuery q(env.db());
    QStringList rows;
    if (!q.exec("SELECT RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated, PayKind, RuleMode, RuleValue"
                " FROM CommissionRule ORDER BY RuleID"))
        return {QStringLiteral("<failed>")};
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < 8; ++i)
            values << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// The two seeded rules as storedRules renders them. Tests that save expect their new rows after
// these, and tests that must not write anything compare against Stored itself.
const QStringList Stored{"all|-|01|主|-|-|percent|10", "type|02|-|助|1|card|unit|3"};

} // namespace

class TestCommissionWindow : public QObject
{
    Q_OBJECT

private slots:
    // Stored codes appear as words. 'all' shows as 全部服务, 'percent' as 按业绩比例(%), and NULL
    // designation and payment as 不限; the type rule shows its code 02 with the type name 护理. Values
    // show two decimals. Save stays disabled while nothing has changed.
    void showsTheStoredRulesInWords()
    {
        TestEnvironment env;
        addShop(env);
        Window w(env);
        QCOMPARE(w.window.windowTitle(), QStringLiteral("提成方案"));
        QCOMPARE(w.grid().rowCountOfResult(), 2);
        QCOMPARE(w.rowText(0), QStringLiteral("全部服务|||发型师|主|不限|不限|按业绩比例(%)|10.00"));
        QCOMPARE(w.rowText(1), QStringLiteral("服务类别|02|护理|全部职级|助|是|卡付|按数量定额(元)|3.00"));
        QVERIFY(!w.button("bntsave")->isEnabled());
    }

    // A rule typed in by keyboard and list: stored in one go, numbered, the window clean again.
    void addedRuleIsStored()
    {
        TestEnvironment env;
        addShop(env);
        Window w(env);
        // Add appends a row at index 2 and marks the window as having edits, which enables save.
        QTest::mouseClick(w.button("bntadd"), Qt::LeftButton);
        QCOMPARE(w.grid().rowCountOfResult(), 3);
        QVERIFY(w.button("bntsave")->isEnabled());
        // The target is chosen before the code, because the target decides what the code list
        // offers. For a goods target it offers goods rather than services.
        w.choose(2, "RuleTarget", "服务项目");
        w.choose(2, "TargetCode", "0101 洗剪吹");
        w.choose(2, "EmployeeLevelID", "01 发型师");
        w.choose(2, "Designated", "是");
        w.choose(2, "PayKind", "其他");
        w.typeValue(2, "25.5");
        // Role and mode were never chosen, yet the row shows 主 and 按业绩比例(%), the values a new row
        // starts with.
        QCOMPARE(w.rowText(2), QStringLiteral("服务项目|0101|洗剪吹|发型师|主|是|其他|按业绩比例(%)|25.50"));
        QTest::mouseClick(w.button("bntsave"), Qt::LeftButton);
        // An empty prompter record means the save raised no message at all.
        QCOMPARE(env.prompter.texts(), QStringList());
        // The chosen words are stored back as codes: 服务项目 as service, 是 as 1, 其他 as other. The
        // value is stored as 25.5, without the display's trailing zero.
        QCOMPARE(storedRules(env), Stored + QStringList{"service|0101|01|主|1|other|percent|25.5"});
        QVERIFY(!w.button("bntsave")->isEnabled());
        // After the save, the model's new row carries the RuleID the database gave it: 3,
        // following the seeded 1 and 2.
        QCOMPARE(w.window.ruleModel()->rules().at(2).id, 3);
    }

    // A rule for the card business takes neither role, 指定, payment nor a fixed amount.
    void cardBusinessRuleDropsWhatDoesNotApply()
    {
        TestEnvironment env;
        addShop(env);
        Window w(env);
        // Row 1 was a type rule with role 助, designated, card payment and unit mode 3. Switching
        // it to 充值 empties the target code, level, role, designation and payment, and sets the
        // mode to percent. The value 3 is kept.
        w.choose(1, "RuleTarget", "充值");
        QCOMPARE(w.rowText(1), QStringLiteral("充值|||全部职级|不限|不限|不限|按业绩比例(%)|3.00"));
        QVERIFY(!(w.grid().model()->flags(w.grid().model()->index(1, w.grid().columnOf("RuleMode"))) & Qt::ItemIsEditable));
        QTest::mouseClick(w.button("bntsave"), Qt::LeftButton);
        QCOMPARE(storedRules(env), (QStringList{Stored[0], "topup|-|-|-|-|-|percent|3"}));
    }

    // A goods rule names a goods or goods type from their lists and is for the seller alone: the
    // service type it named, its role and 指定 go and cannot be set; payment and mode stay.
    void goodsRuleTakesGoodsAndOnlyTheSeller()
    {
        TestEnvironment env;
        addShop(env);
        Window w(env);
        // Turning the same type rule into a goods rule drops its service type 02, its role and its
        // designation. Card payment, unit mode and the value 3 are kept.
        w.choose(1, "RuleTarget", "产品");
        QCOMPARE(w.rowText(1), QStringLiteral("产品|||全部职级|不限|不限|卡付|按数量定额(元)|3.00"));
        for (const char *field : {"RuleRole", "Designated"})
            QVERIFY2(!(w.grid().model()->flags(w.grid().model()->index(1, w.grid().columnOf(field))) & Qt::ItemIsEditable),
                     field);
        for (const char *field : {"TargetCode", "PayKind", "RuleMode"})
            QVERIFY2(w.grid().model()->flags(w.grid().model()->index(1, w.grid().columnOf(field))) & Qt::ItemIsEditable, field);
        {
            // The list of a goods rule holds the goods, not the services.
            const QModelIndex code = w.grid().model()->index(1, w.grid().columnOf("TargetCode"));
            w.grid().setCurrentIndex(code);
            w.grid().edit(code);
            auto *box = w.grid().viewport()->findChild<QComboBox *>(QStringLiteral("ruleChoice"));
            QVERIFY(box);
            // The only entry is the one goods seeded by addShop; neither service appears.
            QCOMPARE(box->count(), 1);
            QCOMPARE(box->itemText(0), QStringLiteral("G101 洗发水"));
        }
        w.choose(1, "TargetCode", "G101 洗发水");
        QCOMPARE(w.rowText(1), QStringLiteral("产品|G101|洗发水|全部职级|不限|不限|卡付|按数量定额(元)|3.00"));
        QTest::mouseClick(w.button("bntadd"), Qt::LeftButton);
        w.choose(2, "RuleTarget", "产品类别");
        w.choose(2, "TargetCode", "G1 洗护");
        w.typeValue(2, "8");
        QCOMPARE(w.rowText(2), QStringLiteral("产品类别|G1|洗护|全部职级|不限|不限|不限|按业绩比例(%)|8.00"));
        QTest::mouseClick(w.button("bntadd"), Qt::LeftButton);
        w.choose(3, "RuleTarget", "全部产品");
        w.typeValue(3, "5");
        // The record is cleared so that the comparison below sees only what the save itself said.
        env.prompter.clear();
        QTest::mouseClick(w.button("bntsave"), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(storedRules(env), (QStringList{Stored[0], "goods|G101|-|-|-|card|unit|3", "goodstype|G1|-|-|-|-|percent|8",
                                                "allgoods|-|-|-|-|-|percent|5"}));
    }

    // Save refuses with the row's problem and the cursor on it; nothing is stored.
    void refusedTables_data()
    {
        // change selects the edit that refusedTables makes. message is the single prompt the save
        // must give. field is the column the cursor must land on. Each message begins with 第N行,
        // which gives the 1-based row the cursor must land on.
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("percent over 100") << 0 << "第1行：提成比例不能大于100%" << "RuleValue";
        QTest::newRow("no service") << 1 << "第3行：请选择提成的服务项目" << "TargetCode";
        // The added row, given level 01 and left with its starting values otherwise, meets the
        // same conditions as seeded row 1, so the refusal names both rows.
        QTest::newRow("same conditions") << 2 << "第3行：与第1行的提成条件相同，同样的条件只能有一条方案" << "RuleTarget";
        // The message names row 2, the seeded type rule, whose type has gone, not the row added in
        // this case.
        QTest::newRow("type gone") << 3 << "第2行：没有编号为02的服务类别" << "TargetCode";
        QTest::newRow("no goods") << 4 << "第3行：请选择提成的产品" << "TargetCode";
    }
    void refusedTables()
    {
        QFETCH(int, change);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestEnvironment env;
        addShop(env);
        Window w(env);
        switch (change) {
        case 0:
            w.typeValue(0, "120");
            break;
        case 1:
            QTest::mouseClick(w.button("bntadd"), Qt::LeftButton);
            w.choose(2, "RuleTarget", "服务项目");
            break;
        case 2:
            QTest::mouseClick(w.button("bntadd"), Qt::LeftButton);
            w.choose(2, "EmployeeLevelID", "01 发型师");
            break;
        case 3:
            // The type goes while the window is open.
            QVERIFY(env.exec("UPDATE Server SET SerTypeID = '01'"));
            QVERIFY(env.exec("DELETE FROM ServerClass WHERE SerTypeID = '02'"));
            // Save checks against the lists as they are now.
            QTest::mouseClick(w.button("bntadd"), Qt::LeftButton);
            w.choose(2, "EmployeeLevelID", "03 助理");
            break;
        case 4:
            QTest::mouseClick(w.button("bntadd"), Qt::LeftButton);
            w.choose(2, "RuleTarget", "产品");
            break;
        }
        env.prompter.clear();
        QTest::mouseClick(w.button("bntsave"), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList{message});
        // For "第3行：…", splitting on 行 gives "第3" first. mid(1) drops 第, giving 3, and subtracting
        // 1 gives grid row 2.
        const QStringList lines = message.split(QStringLiteral("行"));
        QCOMPARE(w.grid().currentIndex().row(), lines.first().mid(1).toInt() - 1);
        QCOMPARE(w.grid().currentIndex().column(), w.grid().columnOf(field));
        // Nothing reached the table, and save stays enabled because the refused edits are still in
        // the grid.
        QCOMPARE(storedRules(env), Stored);
        QVERIFY(w.button("bntsave")->isEnabled());
    }

    void deletedRuleGoesOnSave()
    {
        TestEnvironment env;
        addShop(env);
        Window w(env);
        w.grid().setCurrentRow(0);
        // The queued No refuses this first deletion, so the grid keeps both rows.
        env.prompter.queue(PromptAnswer::No);
        QTest::mouseClick(w.button("bntdelete"), Qt::LeftButton);
        QCOMPARE(w.grid().rowCountOfResult(), 2);
        QTest::mouseClick(w.button("bntdelete"), Qt::LeftButton); // confirmed
        QCOMPARE(env.prompter.texts().last(), QStringLiteral("确定删除第1行提成方案吗？"));
        QCOMPARE(w.grid().rowCountOfResult(), 1);
        // A deletion changes only the grid; the table still holds both rules until save.
        QCOMPARE(storedRules(env), Stored);
        QTest::mouseClick(w.button("bntsave"), Qt::LeftButton);
        QCOMPARE(storedRules(env), QStringList{Stored[1]});
        // The rule that remains keeps RuleID 2, so the save removed rule 1 and left the other
        // row's id unchanged.
        QCOMPARE(env.scalar("SELECT RuleID FROM CommissionRule").toInt(), 2);
    }

    // Closing with unsaved edits asks: save stores them, discard drops them, cancel keeps the
    // window open with the edits.
    void unsavedEditsQuestion_data()
    {
        // A PromptAnswer column needs the metatype declared at the top of the file.
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QStringList>("stored");
        // Saving stores the 12 typed into row 0 in place of the seeded 10. The second rule is
        // unchanged.
        QTest::newRow("save") << PromptAnswer::Save << true << QStringList{"all|-|01|主|-|-|percent|12", Stored[1]};
        QTest::newRow("discard") << PromptAnswer::Discard << true << Stored;
        QTest::newRow("cancel") << PromptAnswer::Cancel << false << Stored;
    }
    void unsavedEditsQuestion()
    {
        QFETCH(PromptAnswer, answer);
        QFETCH(bool, closed);
        QFETCH(QStringList, stored);
        TestEnvironment env;
        addShop(env);
        Window w(env);
        w.typeValue(0, "12");
        env.prompter.queue(answer);
        QTest::mouseClick(w.button("bntclose"), Qt::LeftButton);
        // Closing asks exactly one question, the unsaved-edits one, whatever the answer.
        QCOMPARE(env.prompter.texts(), QStringList{Prompter::unsavedEditsQuestion()});
        QCOMPARE(w.window.isVisible(), !closed);
        QCOMPARE(storedRules(env), stored);
        // With cancel the window stays open, and the value cell, the last '|' section, still shows
        // the typed value.
        if (!closed)
            QCOMPARE(w.rowText(0).section('|', -1), QStringLiteral("12.00"));
    }

    // A failed write keeps the typed table and says why.
    void failedSaveKeepsTheEdits()
    {
        TestEnvironment env;
        addShop(env);
        Window w(env);
        w.typeValue(1, "4");
        // Row 1 is a stored rule, so saving its new value is an UPDATE of CommissionRule.
        // refuseWrites makes that write fail.
        QVERIFY(env.refuseWrites("UPDATE", "CommissionRule"));
        QTest::mouseClick(w.button("bntsave"), Qt::LeftButton);
        // The failed write gives exactly one message, beginning 数据保存出错！.
        QCOMPARE(env.prompter.messages.size(), 1);
        QVERIFY(env.prompter.lastText().startsWith(QStringLiteral("数据保存出错！")));
        QVERIFY(w.button("bntsave")->isEnabled());
        // The typed 4 stays in the grid and save stays enabled, so the edit can be saved again.
        QCOMPARE(w.rowText(1).section('|', -1), QStringLiteral("4.00"));
        QCOMPARE(storedRules(env), Stored);
    }
};

QTEST_MAIN(TestCommissionWindow)
#include "tst_commissionwindow.moc"
