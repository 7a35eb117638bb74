// The bad-input campaign: every window of the window registry is opened on the demo shop, and
// for each troublesome input every text box, spin box and date box it holds (and those of the
// dialogs its buttons open) is given that input before each of the window's buttons is pressed
// in turn. Nothing may crash, no database error may reach the operator or the log, and nothing
// may be stored that the shop's rules forbid: the shop stays sound (ShopInvariants), dates are
// real days in their fixed form, texts fit their columns in GBK bytes and have a GBK form.

#include "MoneyPaths.h"
#include "ShopInvariants.h"
#include "TestEnvironment.h"
#include "WindowCatalog.h"

#include "commission/CommissionBook.h"
#include "db/DemoData.h"
#include "db/Database.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"
#include "text/Gbk.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace kirn;
using namespace kirn::test;

namespace {

// One troublesome input: `name` labels the test's failure messages, and `text` is what is typed or
// pasted.
struct BadInput
{
    const char *name;
    QString text;
};

const QList<BadInput> &badInputs()
{
    // The 300-character input is 150 ASCII letters plus 150 characters from the CJK range, about
    // 450 GBK bytes, more than any width in TextWidths (the largest is 255). "control characters"
    // includes a NUL; "no such day" names a February 30th.
    static const QList<BadInput> inputs = {
        {"quotes", QStringLiteral("O'Brien\"; DROP TABLE Member; --")},
        {"wildcards", QStringLiteral("%_%' OR '1'='1")},
        {"300 characters", QString(150, QLatin1Char('x')) + QString(150, QChar(0x957F))},
        {"emoji", QStringLiteral("😀会员💇")},
        {"no GBK form", QStringLiteral("한국어 ǅ 𠀀 ⁂")},
        {"control characters", QStringLiteral("a\tb\r\nc") + QChar(0) + QStringLiteral("d")},
        {"negative amount", QStringLiteral("-100")},
        {"huge amount", QStringLiteral("99999999999999999999.999")},
        {"exponent", QStringLiteral("1e308")},
        {"half a cent", QStringLiteral("0.005")},
        {"no such day", QStringLiteral("2026-02-30")},
    };
    return inputs;
}

// Words of a database error that an operator must never see.
const char *const SqlErrorWords[] = {
    "syntax error", "unrecognized token", "no such table", "no such column", "SQL logic error",
    "constraint failed", "datatype mismatch", "Parameter count mismatch", "Unable to fetch row",
    "Unable to execute", "Driver not loaded", "database is locked", "near \"", "QSQLITE", "SQLITE_",
};

// A plain substring match without case, so any text containing one of the words counts, even text
// that is not from SQL.
bool looksLikeSqlError(const QString &text)
{
    for (const char *word : SqlErrorWords) {
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Warnings from the SQL layer written while the campaign runs.
QStringList g_sqlWarnings;
// Restored by cleanupTestCase.
QtMessageHandler g_previousHandler = nullptr;

// Debug and info messages are ignored. Any other message is collected when it mentions QSql or
// holds an error word, and it is still passed on to the previous handler unless it is the
// offscreen platform's size-hint note.
void collectSqlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg
        && (message.contains(QLatin1String("QSql")) || looksLikeSqlError(message)))
        g_sqlWarnings << message;
    // The offscreen platform's note on every dialog shown says nothing about the program.
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Text columns and their widths in GBK bytes.
const char *const TextWidths[] = {
    "Member.MemberID:10", "Member.MemberName:10", "Member.MemberSex:2", "Member.MemberBrithday:10",
    "Member.MemberGardenID:2", "Member.MemberCardID:10", "Member.MemberCardType:10", "Member.MemberPhono:13",
    "Member.MemberMemo1:30", "Member.MemberPost:10", "Member.MemberAddress:40", "Member.MemberPicture:50",
    "Member.MBMEMO:255", "Member.MemberFristTime:10", "Member.MemberLasterTime:10",
    "MemberGarden.MemberGardenID:2",
    "ICcardType.ICcardTypeID:2", "ICcardType.ICcardTypeName:10",
    "ICcard.ICLicenseID:10", "ICcard.ICcardTypeID:2", "ICcard.ICOutDate:10", "ICcard.JMSID:4",
    "CardSailer.SailCardID:10", "CardSailer.ConsumeID:10", "CardSailer.SailCardManID:10", "CardSailer.CardID:10",
    "CardSailer.MemberName:10", "CardSailer.Sailcarddate:10", "CardSailer.Sailer1:10", "CardSailer.Sailer2:10",
    "CardSailer.Sailer3:10",
    "Card_AddReduce.Card_AddReduceID:10", "Card_AddReduce.ICID:10", "Card_AddReduce.Consumeid:10",
    "Card_AddReduce.Card_AddReduceDate:10", "Card_AddReduce.paytype:10", "Card_AddReduce.Card_AddReduceOperateName:10",
    "Card_AddReduce.Card_AddReduceMemo:30",
    "Consume.ConsumeID:10", "Consume.CardID:10", "Consume.ConsumeManID:10", "Consume.ConsumeName:10",
    "Consume.ConsumeDate:10", "Consume.ConsumeBeginTime:8", "Consume.ConsumeEndTime:8", "Consume.PayTypeName:10",
    "Consume.OperatorID:10", "Consume.Consumeflag:1", "Consume.JMSID:4",
    "ServerClass.SerTypeID:2", "ServerClass.SerTypeName:30",
    "Server.ServerID:6", "Server.ServerName:30", "Server.SerTypeID:2",
    "PayType.PayTypeName:10",
    "Operator.OperatorID:6", "Operator.OperatorLoginName:10", "Operator.OperatorPowerGroupID:2",
    "PowerGroup.PowerGroupID:2", "PowerGroup.PowerGroupName:14",
    "MyParameter.PointID:2", "MyParameter.SysShopName:50", "MyParameter.SysShopAddress:30",
    "MyParameter.SysShopTel:10", "MyParameter.SysShopPost:10", "MyParameter.SysPrintTile:26",
    "MyParameter.SysPrintFootTtile:30", "MyParameter.SysDisplayer:10", "MyParameter.SysICcomID:10",
    "MyParameter.SysCommTable:10",
    "GoodsType.GoodsTypeID:4", "GoodsType.GoodsTypeName:20",
    "Goods.GoodsID:10", "Goods.GoodsName:40", "Goods.GoodsUnit:8", "Goods.GoodsBarcode:20",
    "GoodsMove.SupplierName:40", "GoodsMove.MoveMemo:50",
};

// Each of these columns must be null, empty or a day in yyyy-MM-dd form. Some of them have no
// width entry in TextWidths, so only their form is checked.
const char *const DateColumns[] = {
    "Member.MemberBrithday", "Member.MemberFristTime", "Member.MemberLasterTime", "ICcard.ICOutDate",
    "CardSailer.Sailcarddate", "Card_AddReduce.Card_AddReduceDate", "Consume.ConsumeDate", "logrecord.logdate",
    "ServerConsume.ServerconDATE", "GoodsMove.MoveDate",
};

// The length check rejects anything but the ten-character form; "2026-02-30" is ten characters but
// fails isValid, while "2026-02-28" passes.
bool isDay(const QString &text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// What the shop's rules forbid to be stored.
QStringList forbiddenContent(const QSqlDatabase &db)
{
    // Each problem string carries the row id and at most 40 characters of the value, so it can be
    // compared textually with the list taken from the demo shop.
    QStringList problems;
    // "Member.MemberName:10" splits into table Member, column MemberName and width 10.
    for (const char *entry : TextWidths) {
        const QString columnWidth = QLatin1String(entry);
        const QString table = columnWidth.section(QLatin1Char('.'), 0, 0);
        const QString column = columnWidth.section(QLatin1Char('.'), 1).section(QLatin1Char(':'), 0, 0);
        const int width = columnWidth.section(QLatin1Char(':'), 1).toInt();
        QSqlQuery q(db);
        // The table and column names come from the fixed list, not from input. A query that fails,
        // such as one naming a missing column, is reported as a problem.
        if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table))) {
            problems << QStringLiteral("%1.%2: %3").arg(table, column, q.lastError().text());
            continue;
        }
        while (q.next()) {
            const QString value = q.value(1).toString();
            // Control means below 0x20 or DEL. The checks are exclusive and run in order, so a
            // value gets at most one entry, and the byte length is measured only on text that has
            // a GBK form.
            const bool control = std::any_of(value.cbegin(), value.cend(),
                                             [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
            if (control)
                problems << QStringLiteral("%1.%2 of row %3 holds a control character: %4")
                                .arg(table, column, q.value(0).toString(), value.left(40).toHtmlEscaped());
            else if (!gbk::canEncode(value))
                problems << QStringLiteral("%1.%2 of row %3 holds text without a GBK form: %4")
                                .arg(table, column, q.value(0).toString(), value.left(40));
            else if (gbk::byteLength(value) > width)
                problems << QStringLiteral("%1.%2 of row %3 holds %4 bytes, more than its %5: %6")
                                .arg(table, column, q.value(0).toString())
                                .arg(gbk::byteLength(value))
                                .arg(width)
                                .arg(value.left(40));
        }
    }
    for (const char *entry : DateColumns) {
        const QString name = QLatin1String(entry);
        const QString table = name.section(QLatin1Char('.'), 0, 0);
        const QString column = name.section(QLatin1Char('.'), 1);
        QSqlQuery q(db);
        // IFNULL(col, '') <> '' skips null and empty values, so an empty date is allowed.
        if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE IFNULL(%1, '') <> ''").arg(column, table))) {
            problems << QStringLiteral("%1: %2").arg(name, q.lastError().text());
            continue;
        }
        while (q.next()) {
            if (!isDay(q.value(1).toString()))
                problems << QStringLiteral("%1 of row %2 holds %3, not a day").arg(name, q.value(0).toString(),
                                                                                  q.value(1).toString().left(40));
        }
    }
    return problems;
}

// Matched by the button's text or by an object name starting with "Actclose"; such buttons are
// skipped so the window stays open for its other buttons.
bool closesTheWindow(const QAbstractButton *button)
{
    const QString text = button->text();
    return text.contains(QStringLiteral("关闭")) || text.contains(QStringLiteral("退出"))
        || button->objectName().startsWith(QLatin1String("Actclose"));
}

// A substring test, so a button whose text only contains one of the words also counts.
bool isAffirmative(const QAbstractButton *button)
{
    const QString text = button->text();
    for (const char *word : {"确定", "保存", "确认", "查找", "OK"}) {
        if (text.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

// Gives the input to every editable box inside `root`, as typing or pasting would (validators
// and length limits apply), and presses Enter in each.
void feed(QWidget *root, const QString &input)
{
    // Each box is held in a QPointer because Enter may run a handler that deletes it, or the whole
    // window, before the next box is reached.
    const auto edits = root->findChildren<QLineEdit *>();
    for (const QPointer<QLineEdit> edit : edits) {
        if (!edit || !edit->isVisible() || !edit->isEnabled() || edit->isReadOnly())
            continue;
        // Focus first so the Return key goes to this box. Selecting all and then inserting
        // replaces the content through the validator and the length limit, which setText() would
        // bypass.
        edit->setFocus();
        edit->selectAll();
        edit->insert(input);
        if (edit)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    const auto spins = root->findChildren<QAbstractSpinBox *>();
    // A spin or date box's inner line edit is a QLineEdit child, so it was already given the input
    // above; interpretText() makes the box take that text in.
    for (const QPointer<QAbstractSpinBox> spin : spins) {
        if (spin && spin->isVisible() && spin->isEnabled() && !spin->isReadOnly())
            spin->interpretText();
    }
    // Multi-line boxes get no Enter key, which would only add a line.
    const auto memos = root->findChildren<QPlainTextEdit *>();
    for (const QPointer<QPlainTextEdit> memo : memos) {
        if (memo && memo->isVisible() && memo->isEnabled() && !memo->isReadOnly()) {
            memo->selectAll();
            memo->insertPlainText(input);
        }
    }
    // insertPlainText keeps the input from being read as rich text.
    const auto texts = root->findChildren<QTextEdit *>();
    for (const QPointer<QTextEdit> text : texts) {
        if (text && text->isVisible() && text->isEnabled() && !text->isReadOnly()) {
            text->selectAll();
            text->insertPlainText(input);
        }
    }
}

// Answers the modal dialogs the window opens: each is fed the input once and its first
// affirmative button pressed; a dialog still open on the next look is closed.
class DialogAnswerer : public QObject
{
public:
    // Polls every 5 ms. The timer keeps firing inside a modal dialog's own event loop, which is
    // how a dialog opened by a click is answered while click() has not yet returned.
    explicit DialogAnswerer(QString input) : m_input(std::move(input))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }
    // Class names of the dialogs answered, for the campaign summary.
    QStringList dialogs;

private:
    void look()
    {
        // Only a modal QDialog is handled; any other modal widget is left alone.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Seen before and still open, so the answer did not close it; reject() ends its loop and
        // lets the click that opened it return.
        if (m_answered.contains(dialog)) {
            dialog->reject();
            return;
        }
        m_answered.insert(dialog);
        dialogs << QString::fromLatin1(dialog->metaObject()->className());
        // feed() presses Enter, which may accept and delete the dialog.
        QPointer<QDialog> guard(dialog);
        feed(dialog, m_input);
        if (!guard)
            return;
        // Only the first visible, enabled affirmative button, in findChildren order, is clicked.
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->isEnabled() && isAffirmative(button)) {
                button->click();
                break;
            }
        }
    }

    QString m_input;
    QTimer m_timer;
    // The pointers are only compared, never dereferenced.
    QSet<QObject *> m_answered;
};

} // namespace

class TestBadInputCampaign : public QObject
{
    Q_OBJECT

private slots:
    // Builds the demo shop once in a scratch environment, checks it is sound, records what it
    // already holds that forbiddenContent() objects to, and copies its home into m_demoShop for
    // every test row to start from.
    void initTestCase()
    {
        QVERIFY(m_demoShop.isValid());
        TestEnvironment env;
        {
            QSqlDatabase db = env.db();
            QString error;
            QVERIFY2(demo::insertDemoData(db, QDate(2026, 12, 12), &error, &staff::CommissionBook::recordBill), qPrintable(error));
            const QStringList problems = invariants::all(db);
            QVERIFY2(problems.isEmpty(), qPrintable("the demo shop itself: " + problems.join('\n')));
            // What the demo shop holds already is not the campaign's doing (its shop telephone
            // is longer than the column's ten bytes).
            m_knownContent = forbiddenContent(db);
        }
        // The connection is closed before the copy so the copied files are not held open by a
        // connection.
        db::close(env.context().connectionName());
        QVERIFY(TestEnvironment::copyHome(env.home(), m_demoShop.path()));
        // In front of the test log's own handler, which passes on what it is given.
        g_previousHandler = qInstallMessageHandler(collectSqlWarnings);
    }

    // Puts back the handler replaced in initTestCase.
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previousHandler);
    }


    // One row per registered window class, sorted for a stable order; the size check keeps an
    // empty or partial registry from passing with no rows.
    void everyBoxOfEveryWindow_data()
    {
        QTest::addColumn<QString>("className");
        WindowRegistry registry;
        registerAllWindows(registry);
        QStringList names = registry.classNames();
        names.sort();
        QVERIFY(names.size() > 20);
        for (const QString &name : std::as_const(names))
            QTest::newRow(qPrintable(name)) << name;
    }

    // Each row starts from a fresh copy of the demo shop, logged in as the built-in administrator
    // with every permission.
    void everyBoxOfEveryWindow()
    {
        QFETCH(QString, className);
        TestEnvironment env(m_demoShop.path());
        env.context().loggedInOperator().loginName = QStringLiteral("超级用户");
        env.context().loggedInOperator().builtInAdministrator = true;
        WindowRegistry registry;
        registerAllWindows(registry);
        TFmMain main(env.context(), registry);
        main.applyPermissions(OperatorPermissions::everything());
        main.resize(1024, 768);
        main.show();
        QApplication::setActiveWindow(&main);

        // The largest count seen across inputs, counting line edits (including those inside spin
        // boxes) and plain-text boxes.
        int boxes = 0;
        int presses = 0;
        QSet<QString> dialogs;
        for (const BadInput &input : badInputs()) {
            const QString where = QStringLiteral("%1 with %2").arg(className, QLatin1String(input.name));
            // Reset for each input so a failure names the input that caused it.
            g_sqlWarnings.clear();
            env.prompter.clear();
            // Reopened for each input; a QPointer because a pressed button may close and delete
            // the window.
            QPointer<QWidget> window = main.openChild(className);
            QVERIFY2(window, qPrintable(where + ": the window does not open"));
            boxes = std::max<int>(boxes, window->findChildren<QLineEdit *>().size()
                                             + window->findChildren<QPlainTextEdit *>().size());
            {
                // The answerer lives only for this block, so its timer stops before the checks
                // below.
                DialogAnswerer answerer(input.text);
                feed(window, input.text);
                // Taken once, so buttons created by an earlier press are not pressed.
                const auto buttons = window->findChildren<QAbstractButton *>();
                for (const QPointer<QAbstractButton> button : buttons) {
                    if (!window)
                        break;
                    if (!button || !button->isVisible() || !button->isEnabled() || closesTheWindow(button)
                        || button->isCheckable())
                        continue;
                    // Fed again before each press, since an earlier press may have cleared or
                    // reset the boxes.
                    feed(window, input.text);
                    // Checked again because feeding can disable or delete the button.
                    if (button && button->isEnabled()) {
                        button->click();
                        ++presses;
                    }
                    // Lets work queued by the click run now, so what it stores or logs falls under
                    // this input.
                    QCoreApplication::processEvents();
                }
                for (const QString &dialog : std::as_const(answerer.dialogs))
                    dialogs.insert(dialog);
            }
            for (const QString &text : env.prompter.texts())
                QVERIFY2(!looksLikeSqlError(text), qPrintable(where + ": the operator was shown " + text));
            QVERIFY2(g_sqlWarnings.isEmpty(), qPrintable(where + ": " + g_sqlWarnings.join('\n')));
            QStringList problems = invariants::all(env.db());
            // Problems already present in the demo shop are dropped by exact text match; any other
            // one fails the row.
            for (const QString &problem : forbiddenContent(env.db())) {
                if (!m_knownContent.contains(problem))
                    problems << problem;
            }
            QVERIFY2(problems.isEmpty(), qPrintable(where + ":\n" + problems.join('\n')));
            if (window) {
                // A window inside the MDI area is closed through its sub-window so the area
                // removes it as well.
                if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
                    sub->close();
                else
                    window->close();
            }
            QCoreApplication::processEvents();
        }
        qInfo().noquote() << QStringLiteral("bad-input campaign: %1: %2 inputs into up to %3 boxes, %4 presses%5, every one held")
                                 .arg(className)
                                 .arg(badInputs().size())
                                 .arg(boxes)
                                 .arg(presses)
                                 .arg(dialogs.isEmpty() ? QString() : QStringLiteral(" (dialogs: %1)").arg(QStringList(dialogs.values()).join(QStringLiteral(", "))));
    }

private:
    // The directory holding the demo shop; it is removed when the test object is destroyed.
    QTemporaryDir m_demoShop;
    QStringList m_knownContent;
};

QTEST_MAIN(TestBadInputCampaign)
#include "tst_badinputcampaign.moc"
