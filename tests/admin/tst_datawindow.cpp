/*
 * Exercises the data-maintenance window Tfmxt_data end to end: each test builds a fresh
 * TestEnvironment, drives the window through DataWindowDriver, and checks three things. These are
 * the texts the environment's prompter records, the files written into temporary folders, and the
 * rows left in the database. Answers are queued on env.prompter before a click, and folder or file
 * choices are added to env.desktop.choices before a browse, so their order must match the order in
 * which the window asks. Restore tests also open the window as a child of TFmMain, to check that
 * other MDI windows are closed before restored data comes into use.
 */
#include "DatabaseFile.h"
#include "TestEnvironment.h"

#include "AdminWindows.h"
#include "DataMaintenance.h"
#include "Tfmxt_data.h"
#include "db/DemoData.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kirn;
using kirn::admin::DataMaintenance;
using kirn::admin::Tfmxt_data;
using kirn::test::DatabaseFile;
using kirn::test::TestEnvironment;

namespace {

// Finds the window's controls by name and presses its buttons.
struct DataWindowDriver
{
    explicit DataWindowDriver(QWidget *w) : window(w) {}
    // Each lookup matches on object name; setText and browse dereference the result unchecked, so
    // a control name that matches nothing stops the test with a null dereference rather than a
    // failed comparison.
    QLineEdit *edit(const char *name) const { return window->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(name); }
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void browse(const char *name) const { window->findChild<QToolButton *>(name)->click(); }
    void setText(const char *name, const QString &text) const { edit(name)->setText(text); }

    // Not owned; tests read it back to compare it with the widget held by the remaining MDI
    // subwindow after a restore.
    QWidget *window;
};

// The table name is pasted into the SQL text rather than bound, so only fixed table names from the
// tests belong here.
int count(TestEnvironment &env, const char *table)
{
    return env.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
}

// Backs up directly through DataMaintenance instead of the window, so restore tests start with a
// known backup file and no prompts recorded; a failure only warns and still returns whatever path
// backup reported.
QString backupNow(TestEnvironment &env, const QTemporaryDir &folder)
{
    DataMaintenance maintenance(env.context());
    QString file, error;
    if (!maintenance.backup(folder.path(), {}, &file, &error))
        qWarning("backup failed: %s", qPrintable(error));
    return file;
}

// A Consume row with ConsumePayBoolean 0 is an unpaid bill; its id comes from the context's XFLSD
// document counter so it cannot collide with existing rows, and exec's result is returned for the
// caller to QVERIFY.
bool addUnpaidBill(TestEnvironment &env)
{
    return env.exec("INSERT INTO Consume (ConsumeID, ConsumeName, ConsumeDate, ConsumePayBoolean)"
                    " VALUES (?, '散客', '2026-12-12', 0)",
                    {env.context().nextDocumentId(DocCounter::XFLSD)});
}

// A window with unfinished work that will not be closed.
class StubbornWindow final : public QLabel
{
public:
    explicit StubbornWindow(QWidget *parent) : QLabel(QStringLiteral("未完成"), parent) {}

protected:
    // Ignoring the close event means any attempt by the main window to close this child fails,
    // which is what the take-into-use step must detect.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

// Every slot builds its own TestEnvironment, window and temporary folders, so no database,
// prompter or file state carries over between tests.
class TestDataWindow : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsItsThreePanels()
    {
        TestEnvironment env;
        Tfmxt_data window(env.context());
        DataWindowDriver w(&window);
        QCOMPARE(window.windowTitle(), QStringLiteral("数据维护"));
        QCOMPARE(w.button("SpeedButton1")->text(), QStringLiteral("数据备份"));
        QCOMPARE(w.button("SpeedButton2")->text(), QStringLiteral("数据恢复"));
        QCOMPARE(w.button("SpeedButton5")->text(), QStringLiteral("清空所有数据"));
        // The folder box starts on a folder of this machine, with a trailing separator.
        QCOMPARE(w.edit("backupdir")->text(), env.desktop.documentsFolder() + "/");
        QVERIFY(w.edit("storefilename")->text().isEmpty());
        // Collects every label's text first so each expected text can be checked regardless of
        // which label carries it; QVERIFY2 names the missing text.
        QStringList labels;
        for (const QLabel *label : window.findChildren<QLabel *>())
            labels << label->text();
        for (const char *text : {"数据库备份设备路径名称和文件名。【文件名按日期自动生成】",
                                 "只要选择备份目录，备份文件名按日期自动创建。\n 例：2000-01-01.bak",
                                 "数据库恢复设备路径名称：", "清空数据后，数据库内数据将全部删除：",
                                 "数据备份时，请确认已经在系统数据库中设定好备份介质名称！\n"
                                 "数据恢复时，为确保数据不会丢失，先备份！"})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
        // Memo1 is the warning label, and only its red styling is checked, not its exact colour.
        QVERIFY(window.findChild<QLabel *>("Memo1")->styleSheet().contains("red"));
    }

    void backupButtonWritesTheDatedFileOnce()
    {
        TestEnvironment env;
        Tfmxt_data window(env.context());
        DataWindowDriver w(&window);
        QTemporaryDir folder;

        // With the folder box emptied, the backup button only prompts for a path and writes
        // nothing.
        w.setText("backupdir", QString());
        w.click("SpeedButton1");
        QCOMPARE(env.prompter.texts(), QStringList{"请选择备份文件的路径"});

        // Two choices for two browses: the folder path, then an empty string, which the window
        // treats as a cancelled dialog.
        env.desktop.choices << folder.path() << QString();
        w.browse("backupdirbrowse");
        QCOMPARE(w.edit("backupdir")->text(), folder.path());
        w.browse("backupdirbrowse"); // cancelled: the folder stays
        QCOMPARE(w.edit("backupdir")->text(), folder.path());

        env.prompter.clear();
        w.click("SpeedButton1");
        // The expected names assume the environment's clock reads a fixed day and time, so the
        // dated file name is constant.
        const QString file = folder.filePath("2026-12-12.bak");
        QCOMPARE(env.prompter.texts(), QStringList{"数据库备份成功\n备份文件：" + file});
        QVERIFY(QFileInfo::exists(file));
        const qint64 size = QFileInfo(file).size();

        // The day's name is taken: a name with the time is offered; declined, nothing is written.
        QVERIFY(env.exec("INSERT INTO logrecord (logtype, logmemo) VALUES ('测试', ?)", {QString(20000, 'x')}));
        // The offered name is the day's name plus the time to the minute.
        const QString timed = folder.filePath("2026-12-12-1000.bak");
        const QString offer = "今天的备份文件 " + file + " 已经存在。\n是否另存为 " + timed + "？";
        env.prompter.clear();
        // Declining the offer must leave the folder with only the first file, at its original
        // size.
        env.prompter.queue(PromptAnswer::No);
        w.click("SpeedButton1");
        QCOMPARE(env.prompter.texts(), QStringList{offer});
        QCOMPARE(env.prompter.messages.first().buttons, PromptButtons::YesNo);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"2026-12-12.bak"});
        QCOMPARE(QFileInfo(file).size(), size);

        env.prompter.clear();
        // Nothing is queued this time, so the prompter's default accepts the offer and the timed
        // file is written.
        w.click("SpeedButton1");
        QCOMPARE(env.prompter.texts(), (QStringList{offer, "数据库备份成功\n备份文件：" + timed}));
        QVERIFY(QFileInfo(timed).size() > size);
        QCOMPARE(QFileInfo(file).size(), size);

        // Within the same minute the timed name is taken too: the cause on the second line.
        env.prompter.clear();
        // A third backup in the same minute finds both names taken, so it reports an error whose
        // cause follows on the second line instead of offering yet another name.
        w.click("SpeedButton1");
        QCOMPARE(env.prompter.texts(), (QStringList{offer, "数据备份出错！\n备份文件 " + timed + " 已经存在"}));
        QCOMPARE(env.prompter.messages.last().kind, PromptKind::Error);
    }

    void failedBackupNamesItsCause_data()
    {
        // Each row names a path inside the temporary folder, and the cause text gets that folder's
        // path through %1.
        QTest::addColumn<QString>("folder"); // in a temporary folder
        QTest::addColumn<QString>("cause");  // %1: the temporary folder
        QTest::newRow("missing folder") << "missing" << "备份文件夹 %1/missing 不存在";
        QTest::newRow("a file, not a folder") << "plain.txt" << "%1/plain.txt 不是文件夹";
    }
    void failedBackupNamesItsCause()
    {
        QFETCH(QString, folder);
        QFETCH(QString, cause);
        TestEnvironment env;
        QTemporaryDir temp;
        // plain.txt gives the second row an existing file to point at, so the window must tell a
        // file from a folder.
        QFile plain(temp.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        Tfmxt_data window(env.context());
        DataWindowDriver w(&window);
        w.setText("backupdir", temp.filePath(folder));
        w.click("SpeedButton1");
        QCOMPARE(env.prompter.texts(), QStringList{"数据备份出错！\n" + cause.arg(temp.path())});
        // Listing hidden files as well proves that a failed backup leaves no partial or temporary
        // file behind.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plain.txt"});
    }

    void largeBackupShowsItsProgress()
    {
        TestEnvironment env;
        // Ten megabytes of log text: a database large enough to show its progress.
        const QString memo(1 << 20, QLatin1Char('x'));
        for (int i = 0; i < 10; ++i)
            QVERIFY(env.exec("INSERT INTO logrecord (logtype, logmemo) VALUES ('测试', ?)", {memo}));
        Tfmxt_data window(env.context());
        window.show();
        DataWindowDriver w(&window);
        QTemporaryDir folder;
        w.setText("backupdir", folder.path());

        bool seen = false;
        QString label;
        // A zero-interval timer fires on each pass of the event loop, so it can only see the
        // dialog if the backup processes events while copying.
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, &window, [&] {
            if (auto *dialog = window.findChild<QProgressDialog *>("copyProgress"); dialog && dialog->isVisible()) {
                seen = true;
                label = dialog->labelText();
            }
        });
        watch.start();
        w.button("SpeedButton1")->click();
        watch.stop();
        QVERIFY(seen);
        QCOMPARE(label, QStringLiteral("正在备份数据，请稍候……"));
        QCOMPARE(env.prompter.texts(), QStringList{"数据库备份成功\n备份文件：" + folder.filePath("2026-12-12.bak")});
        // findChild returning null shows that the progress dialog is destroyed after the copy, not
        // merely hidden.
        QVERIFY(!window.findChild<QProgressDialog *>("copyProgress"));
    }

    void restoreButtonChecksAndCopies()
    {
        TestEnvironment env;
        QTemporaryDir folder;
        // The backup is taken before member 0009 is added, so the live database differs from the
        // backup by that one row.
        const QString backup = backupNow(env, folder);
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName) VALUES ('0009', '王五')"));
        Tfmxt_data window(env.context());
        DataWindowDriver w(&window);

        // With no file chosen, restore only asks for one.
        w.click("SpeedButton2");
        QCOMPARE(env.prompter.texts(), QStringList{"请选择恢复文件"});

        // A plain text file must fail the database check with an Error prompt, and no copy may
        // appear in the home folder.
        const QString text = folder.filePath("members.txt");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0001,张三\n");
        f.close();
        env.desktop.choices << text;
        w.browse("storefilenamebrowse");
        QCOMPARE(w.edit("storefilename")->text(), text);
        env.prompter.clear();
        w.click("SpeedButton2");
        QCOMPARE(env.prompter.texts(), QStringList{"备份文件不是本系统的数据库，或者已经被修改\n"
                                                   "文件不是数据库，或者已经损坏（file is not a database）"});
        QCOMPARE(env.prompter.messages.first().kind, PromptKind::Error);
        // mbkirn.krn in the environment's home is where a checked backup is copied; its absence
        // shows that a rejected file is never copied.
        QVERIFY(!QFileInfo::exists(QDir(env.home()).filePath("mbkirn.krn")));

        // A file that is not there cannot be read.
        w.setText("storefilename", folder.filePath("gone.bak"));
        env.prompter.clear();
        w.click("SpeedButton2");
        QCOMPARE(env.prompter.texts(), QStringList{"数据恢复出错!\n文件 " + folder.filePath("gone.bak") + " 不存在"});

        // A real backup is copied; the operator does not take it into use yet.
        w.setText("storefilename", backup);
        env.prompter.clear();
        // Ok acknowledges the check message and No declines taking the copy into use, so the live
        // data must keep member 0009.
        env.prompter.queue(PromptAnswer::Ok);
        env.prompter.queue(PromptAnswer::No);
        w.click("SpeedButton2");
        QCOMPARE(env.prompter.messages.size(), 2);
        // Checked and copied: nothing is restored yet, so nothing says so.
        QCOMPARE(env.prompter.messages[0].text, QStringLiteral("备份文件检查无误"));
        QCOMPARE(env.prompter.messages[1].caption, QStringLiteral("程序提示"));
        QCOMPARE(env.prompter.messages[1].buttons, PromptButtons::YesNo);
        QCOMPARE(env.prompter.messages[1].defaultAnswer, PromptAnswer::No);
        // The copy exists although it is not in use, while the live Member table still holds only
        // the added row.
        QVERIFY(QFileInfo::exists(QDir(env.home()).filePath("mbkirn.krn")));
        QCOMPARE(count(env, "Member"), 1);
    }

    // A backup with a trigger planted in it is refused with the difference on the second line; the
    // copy is not made and nothing is asked.
    void restoreButtonRefusesAPlantedBackup()
    {
        TestEnvironment env;
        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        {
            // The block closes the planted file before the window opens it; the trigger it adds is
            // what the restore check must detect.
            DatabaseFile planted(backup, false);
            QVERIFY(planted.exec("CREATE TRIGGER reward AFTER INSERT ON Card_AddReduce BEGIN"
                                 " UPDATE Card_AddReduce SET RewardMoney = RewardMoney + 1000"
                                 " WHERE Card_AddReduceID = NEW.Card_AddReduceID; END"));
        }
        // The snapshot taken before the click proves the refused restore changed nothing in the
        // live database.
        const QStringList shop = test::snapshot(env.db());
        Tfmxt_data window(env.context());
        DataWindowDriver w(&window);
        w.setText("storefilename", backup);
        w.click("SpeedButton2");
        QCOMPARE(env.prompter.texts(), QStringList{"备份文件不是本系统的数据库，或者已经被修改\n"
                                                   "数据库中有本系统没有的触发器“reward”（表“Card_AddReduce”）"});
        QVERIFY(!QFileInfo::exists(QDir(env.home()).filePath("mbkirn.krn")));
        QCOMPARE(test::snapshot(env.db()), shop);
    }

    void restoreTakenIntoUseInTheMainWindow()
    {
        // Qt warns that a connection is still in use when a database is removed while handles to
        // it remain, so this turns any handle left open across the swap into a failure.
        QTest::failOnWarning(QRegularExpression("still in use"));
        TestEnvironment env;
        // The backup holds the old shop name while the live data gets the new name and an unpaid
        // bill; reloadParameters makes the context show the new name before the restore.
        QVERIFY(env.exec("UPDATE MyParameter SET SysShopName = '旧店'"));
        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        QVERIFY(env.exec("UPDATE MyParameter SET SysShopName = '新店'"));
        QVERIFY(addUnpaidBill(env));
        env.context().reloadParameters();

        WindowRegistry registry;
        admin::registerWindows(registry);
        TFmMain main(env.context(), registry);
        main.applyPermissions(OperatorPermissions::everything());
        main.show();
        // A second child window is opened so the restore has another window to close.
        main.openChild("TFm_paytype");
        DataWindowDriver w(main.openChild("Tfmxt_data"));
        w.setText("storefilename", backup);

        // The operator keeps the unpaid bill: nothing is replaced.
        env.prompter.queue(PromptAnswer::Ok);
        env.prompter.queue(PromptAnswer::Yes);
        env.prompter.queue(PromptAnswer::Cancel);
        w.click("SpeedButton2");
        QCOMPARE(env.prompter.messages.size(), 3);
        QVERIFY(env.prompter.messages[2].text.contains("未结业务"));
        // After the cancel, both windows stay open and the unpaid bill and the new shop name
        // remain.
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(count(env, "Consume"), 1);
        QCOMPARE(env.context().parameters().shopName, QStringLiteral("新店"));

        // Now it goes ahead: the other window is closed, the restored data comes into use.
        env.prompter.clear();
        // With nothing queued, every question is accepted and the restore goes ahead.
        w.click("SpeedButton2");
        // Only the data window itself survives the closing of other windows.
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(main.mdiArea()->subWindowList().first()->widget(), w.window);
        QCOMPARE(count(env, "Consume"), 0);
        QCOMPARE(env.context().parameters().shopName, QStringLiteral("旧店"));
        // Before replacing the data, the restore saves a safety copy in the home folder, named
        // with the day and the time to the second.
        const QString safetyCopy = QDir(env.home()).filePath("before-restore-2026-12-12-100000.bak");
        QCOMPARE(env.prompter.lastText(), QStringLiteral("数据恢复成功，恢复的数据已启用。\n原来的数据已备份到：") + safetyCopy);
        {
            DatabaseFile safety(safetyCopy);
            // The safety copy must still hold the unpaid bill that the restore removed from the
            // live data.
            QCOMPARE(safety.scalar("SELECT count(*) FROM Consume WHERE ConsumePayBoolean = 0").toInt(), 1);
        }
        // Windows opened afterwards work on the restored database.
        QWidget *payTypes = main.openChild("TFm_paytype");
        QVERIFY(payTypes);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
    }

    void windowThatStaysOpenKeepsTheDatabase()
    {
        TestEnvironment env;
        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName) VALUES ('0009', '王五')"));
        WindowRegistry registry;
        admin::registerWindows(registry);
        // The factory gives the registry a child that refuses to close, so the restore meets a
        // window that stays open.
        registry.add("Tfm_stubborn", [](AppContext &, QWidget *parent) -> QWidget * { return new StubbornWindow(parent); });
        TFmMain main(env.context(), registry);
        main.show();
        main.openChild("Tfm_stubborn");
        DataWindowDriver w(main.openChild("Tfmxt_data"));
        w.setText("storefilename", backup);
        // No answers are queued, so every question is accepted; the refusal must come from the
        // stubborn window alone.
        w.click("SpeedButton2");
        QCOMPARE(env.prompter.lastText(), QStringLiteral("其它窗口没有关闭，恢复的数据没有启用。"));
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(count(env, "Member"), 1);
        // Nothing was backed up or replaced.
        QCOMPARE(QDir(env.home()).entryList({"before-restore-*"}), QStringList());
    }

    void clearingAsksFirstAndIsAllOrNothing_data()
    {
        // refusedDeletes names a table whose DELETE statements the environment makes fail, which
        // interrupts clearing part-way.
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("refusedDeletes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("cancelled") << false << QString()
                                   << QStringList{"确定要删除系统所有数据吗？"} << false;
        QTest::newRow("confirmed") << true << QString()
                                   << QStringList{"确定要删除系统所有数据吗？", "数据清空完毕"} << true;
        QTest::newRow("refused by the database part-way")
            << true
            << "Member"
            << QStringList{"确定要删除系统所有数据吗？", "清空数据出错！"} << false;
    }
    void clearingAsksFirstAndIsAllOrNothing()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, refusedDeletes);
        QFETCH(QStringList, messages);
        QFETCH(bool, cleared);
        TestEnvironment env;
        QString error;
        {
            // The connection handle is released at the end of this block, after the demo data is
            // inserted.
            QSqlDatabase db = env.db();
            QVERIFY(demo::insertDemoData(db, QDate(2026, 12, 12), &error));
        }
        if (!refusedDeletes.isEmpty())
            QVERIFY(env.refuseWrites("DELETE", refusedDeletes));
        const QStringList before = test::snapshot(env.db());
        Tfmxt_data window(env.context());
        // Only the first question's answer is queued; in the confirmed rows, later prompts need no
        // answer.
        env.prompter.queue(confirm ? PromptAnswer::Ok : PromptAnswer::Cancel);
        DataWindowDriver(&window).click("SpeedButton5");
        QCOMPARE(env.prompter.texts(), messages);
        QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("程序提示！"));
        QCOMPARE(env.prompter.messages.first().buttons, PromptButtons::OkCancel);
        QCOMPARE(env.prompter.messages.first().kind, PromptKind::Question);
        QCOMPARE(env.prompter.messages.first().defaultAnswer, PromptAnswer::Cancel); // Enter never clears
        if (cleared) {
            QCOMPARE(count(env, "Consume"), 0);
            QCOMPARE(count(env, "Member"), 0);
            QCOMPARE(count(env, "logrecord"), 0);
        } else {
            QCOMPARE(test::snapshot(env.db()), before);
        }
    }

    void demoShopBackedUpClearedAndRestored()
    {
        QTest::failOnWarning(QRegularExpression("still in use"));
        TestEnvironment env;
        QString error;
        {
            QSqlDatabase db = env.db();
            QVERIFY(demo::insertDemoData(db, QDate(2026, 12, 12), &error));
        }
        env.context().reloadParameters();
        const QStringList shop = test::snapshot(env.db());
        const QString shopName = env.context().parameters().shopName;

        WindowRegistry registry;
        admin::registerWindows(registry);
        TFmMain main(env.context(), registry);
        main.applyPermissions(OperatorPermissions::everything());
        main.show();
        DataWindowDriver w(main.openChild("Tfmxt_data"));
        QTemporaryDir folder;

        // The trailing separator must not double: the success text is compared with
        // folder.filePath, which has a single one.
        w.setText("backupdir", folder.path() + "/");
        w.click("SpeedButton1");
        // No answer is queued, so the clear-all question is accepted by default and every table is
        // emptied.
        w.click("SpeedButton5");
        QCOMPARE(count(env, "Member"), 0);
        w.setText("storefilename", folder.filePath("2026-12-12.bak"));
        w.click("SpeedButton2"); // every question answered with OK or Yes
        const QStringList texts = env.prompter.texts();
        // Only the first four texts are fixed; the restore's later prompts vary, so only the last
        // one's opening is checked.
        QCOMPARE(texts.mid(0, 4), (QStringList{"数据库备份成功\n备份文件：" + folder.filePath("2026-12-12.bak"),
                                               "确定要删除系统所有数据吗？", "数据清空完毕", "备份文件检查无误"}));
        QVERIFY(texts.last().startsWith("数据恢复成功，恢复的数据已启用。"));
        // Matching the snapshot taken before the backup shows that backup, clear and restore
        // together bring back every row.
        QCOMPARE(test::snapshot(env.db()), shop);
        QCOMPARE(env.context().parameters().shopName, shopName);
    }
};

// QTEST_MAIN supplies main() with an application object, and the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDataWindow)
#include "tst_datawindow.moc"
