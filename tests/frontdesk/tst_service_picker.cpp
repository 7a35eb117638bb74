/*
 * Tests the service picker dialog on a small catalogue written into each test's own database: the
 * type tree and its entries in order, the service grid refiltered as the current type changes with
 * a count in its footer, and what the dialog hands back on confirm, close, an empty type, an empty
 * catalogue and a double-click inside the blocking static pick. The helpers reach the tree and
 * grid by object name, so the tests depend on those names.
 */
#include "TestEnvironment.h"
#include "picker/Tfmbf_ser.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace kirn;
using namespace kirn::frontdesk;
using kirn::test::TestEnvironment;

class TestServicePicker : public QObject
{
    Q_OBJECT

private:
    // Three types: T1 with two services, T2 with one, T3 with none.
    static void addCatalogue(TestEnvironment &env)
    {
        QVERIFY(env.exec("INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES"
                         " ('T1', '剪发'), ('T2', '烫发'), ('T3', '空类')"));
        // S02 alone has a fractional price and tejia 1, so the confirm test can see 68.5 come back
        // as 6850 cents with a true last field, while S10 gives 20000 cents and false.
        QVERIFY(env.exec("INSERT INTO Server (ServerID, ServerName, SerTypeID, ServerPrice, tejia) VALUES"
                         " ('S01', '洗剪吹', 'T1', 38, 0), ('S02', '造型剪', 'T1', 68.5, 1),"
                         " ('S10', '离子烫', 'T2', 200, 0)"));
    }

    static void selectType(Tfmbf_ser &picker, int index)
    {
        // A failed QVERIFY returns from this helper only; the calling test goes on and fails at
        // its later checks.
        auto *tree = picker.findChild<QTreeWidget *>("TreeView1");
        QVERIFY(tree);
        // The tests read the grid straight after this call with no event-loop wait, so they rely
        // on the grid being refiltered while the current item changes.
        tree->setCurrentItem(tree->topLevelItem(index));
    }

    static DataGrid *grid(Tfmbf_ser &picker) { return picker.findChild<DataGrid *>("DBGridEh1"); }

    static void doubleClickRow(DataGrid *grid, int row)
    {
        // Column 1 of the row is aimed at; visualRect gives viewport coordinates, which is why
        // every event goes to the viewport rather than to the grid.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        // A double-click counts on the row the first press went to, as with a real mouse.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void showsTypesAndTheFirstTypesServices()
    {
        TestEnvironment env;
        addCatalogue(env);
        Tfmbf_ser picker(env.context());
        QCOMPARE(picker.objectName(), QStringLiteral("Tfmbf_ser"));
        QCOMPARE(picker.windowTitle(), QStringLiteral("服务信息"));
        auto *tree = picker.findChild<QTreeWidget *>("TreeView1");
        QVERIFY(tree);
        // All three types are listed, the empty T3 included, in insertion order, and the grid
        // already holds T1's two services before any type is chosen.
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("【T1】剪发"));
        QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("【T3】空类"));
        QCOMPARE(grid(picker)->rowCountOfResult(), 2);
        QCOMPARE(picker.findChild<QPushButton *>("BitBtn1")->text(), QStringLiteral("确定"));
        QCOMPARE(picker.findChild<QPushButton *>("BitBtn2")->text(), QStringLiteral("关闭"));
    }

    void typeSwitchFilters_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("services");
        QTest::newRow("T2") << 1 << QStringList{"S10"};
        QTest::newRow("T1") << 0 << QStringList{"S01", "S02"};
        QTest::newRow("type without services") << 2 << QStringList{};
    }
    void typeSwitchFilters()
    {
        QFETCH(int, type);
        QFETCH(QStringList, services);
        TestEnvironment env;
        addCatalogue(env);
        Tfmbf_ser picker(env.context());
        picker.show();
        // Moving to T3 first makes every row reach its type through a real change of current item;
        // otherwise the T1 row would pass on the grid's initial fill alone.
        selectType(picker, 2);
        selectType(picker, type);
        DataGrid *services_ = grid(picker);
        QStringList listed;
        for (int row = 0; row < services_->rowCountOfResult(); ++row)
            listed << services_->value(row, "ServerID").toString();
        QCOMPARE(listed, services);
        QCOMPARE(services_->footerText(0), QStringLiteral("记录数"));
        // The footer's second column holds the row count as text: "2" for T1, "1" for T2 and "0"
        // for T3.
        QCOMPARE(services_->footerText(1), QString::number(services.size()));
    }

    void confirmHandsBackTheCurrentService()
    {
        TestEnvironment env;
        addCatalogue(env);
        Tfmbf_ser picker(env.context());
        picker.show();
        // No type has been chosen, so the grid lists T1 and row 1 is S02.
        grid(picker)->setCurrentRow(1);
        QTest::mouseClick(picker.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.pickedService(),
                 std::optional<PickedService>(PickedService{"S02", "造型剪", kirn::Money::fromCents(68'50), "T1", true}));
    }

    void emptyTypeGivesNoPick()
    {
        TestEnvironment env;
        addCatalogue(env);
        Tfmbf_ser picker(env.context());
        picker.show();
        selectType(picker, 2);
        QTest::mouseClick(picker.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        // Confirming with nothing listed rejects the dialog rather than accepting it with no
        // service.
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        QVERIFY(!picker.pickedService());
    }

    void emptyCatalogueGivesNoPick()
    {
        TestEnvironment env;
        Tfmbf_ser picker(env.context());
        picker.show();
        QCOMPARE(grid(picker)->rowCountOfResult(), 0);
        QTest::mouseClick(picker.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        QVERIFY(!picker.pickedService());
        // With no types at all, confirming shows no message through the prompter and picks
        // nothing.
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void closeGivesNoPick()
    {
        TestEnvironment env;
        addCatalogue(env);
        Tfmbf_ser picker(env.context());
        picker.show();
        QTest::mouseClick(picker.findChild<QPushButton *>("BitBtn2"), Qt::LeftButton);
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        QVERIFY(!picker.pickedService());
    }

    void doubleClickConfirmsInTheModalPick()
    {
        TestEnvironment env;
        addCatalogue(env);
        bool clicked = false;
        // The zero-delay timer fires once the modal loop inside pick is running; if no picker is
        // the active modal widget, the lambda leaves clicked false and the check after pick fails.
        QTimer::singleShot(0, this, [&clicked] {
            auto *picker = qobject_cast<Tfmbf_ser *>(QApplication::activeModalWidget());
            if (!picker)
                return;
            QVERIFY(QTest::qWaitForWindowExposed(picker));
            selectType(*picker, 1);
            doubleClickRow(grid(*picker), 0);
            clicked = true;
            // A double-click that accepted has already hidden the dialog; rejecting only otherwise
            // ends the modal loop either way, and the expected S10 then shows the double-click did
            // accept.
            if (picker->isVisible())
                picker->reject();
        });
        const std::optional<PickedService> picked = Tfmbf_ser::pick(env.context());
        QVERIFY(clicked);
        QCOMPARE(picked, std::optional<PickedService>(PickedService{"S10", "离子烫", kirn::Money::fromCents(200'00), "T2", false}));
    }
};

QTEST_MAIN(TestServicePicker)
#include "tst_service_picker.moc"
