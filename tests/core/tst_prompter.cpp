/*
 * Drives the message-box prompter through real QMessageBox dialogs. A zero-delay timer fires
 * inside the box's modal loop, records what the box shows and answers it by Enter or by clicking a
 * caption. The tests check which buttons each kind of question offers and which one Enter picks.
 * They also check that each button maps to its answer, that the caption appears alone and fits
 * within the box's width, and that Qt's own dialogs are translated.
 */
#include "app/Prompter.h"
#include "ui/ApplicationSetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kirn;

namespace {

// What the open box showed: its caption, its sorted button texts, the default button's text (empty
// when there is none), its width in pixels and its font.
struct SeenBox
{
    QString caption;
    QStringList buttons;
    QString defaultButton;
    int width = 0;
    QFont font;
};

// Shows one prompt through the real message box, notes what the box offers and presses
// `press` (a button caption; empty: Enter, as an operator hurrying through would).
SeenBox showAndPress(const std::function<PromptAnswer(Prompter &)> &ask, const QString &press,
                     PromptAnswer *answer)
{
    SeenBox seen;
    // The timer fires only once ask() has entered the box's modal event loop. That is also why
    // capturing seen and press by reference holds: showAndPress cannot return before the box
    // closes.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // When no message box is modal, nothing is recorded or pressed.
        if (!box)
            return;
        seen.caption = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        // Sorting makes the expected lists independent of the platform's button order. The data
        // columns therefore list captions in this sorted order, not as they are laid out.
        seen.buttons.sort();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.width = box->width();
        seen.font = box->font();
        if (press.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        // Every button whose text equals press is clicked. A caption that matches none leaves the
        // box open.
        for (QAbstractButton *b : box->buttons())
            if (b->text() == press)
                b->click();
    });
    MessageBoxPrompter prompter;
    *answer = ask(prompter);
    return seen;
}

} // namespace

class TestPrompter : public QObject
{
    Q_OBJECT

private slots:
    void defaultButtons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<int>("enterAnswers");
        QTest::newRow("message") << 0 << "确定" << "确定" << int(PromptAnswer::Ok);
        QTest::newRow("confirmation") << 1 << "取消,确定" << "确定" << int(PromptAnswer::Ok);
        // For both destructive questions the cautious button is the default, so Enter gives No or
        // Cancel, never Yes or Ok.
        QTest::newRow("delete question") << 2 << "否,是" << "否" << int(PromptAnswer::No);
        QTest::newRow("clear question") << 3 << "取消,确定" << "取消" << int(PromptAnswer::Cancel);
        QTest::newRow("unsaved edits") << 4 << "不保存,保存,取消" << "保存" << int(PromptAnswer::Save);
    }
    void defaultButtons()
    {
        QFETCH(int, kind);
        QFETCH(QString, buttons);
        QFETCH(QString, defaultButton);
        QFETCH(int, enterAnswers);
        // Indexed by the kind column, 0 to 4, in the order of the data rows.
        const std::function<PromptAnswer(Prompter &)> asks[] = {
            // The box warn() shows, asked for its answer.
            [](Prompter &p) { return p.ask(PromptKind::Warning, Prompter::applicationTitle(), QStringLiteral("提示"), PromptButtons::Ok); },
            [](Prompter &p) { return p.ask(PromptKind::Question, QStringLiteral("系统提示"), QStringLiteral("确定吗？"), PromptButtons::OkCancel); },
            [](Prompter &p) { return p.confirmDestructive(QStringLiteral("系统提示"), QStringLiteral("删除吗？")) ? PromptAnswer::Yes : PromptAnswer::No; },
            [](Prompter &p) {
                return p.confirmDestructive(QStringLiteral("系统提示"), QStringLiteral("清除吗？"), PromptButtons::OkCancel)
                    ? PromptAnswer::Ok : PromptAnswer::Cancel;
            },
            [](Prompter &p) { return p.askToSaveEdits(); },
        };
        // Overwritten by showAndPress once the box is answered.
        PromptAnswer answer = PromptAnswer::Ok;
        const SeenBox seen = showAndPress(asks[kind], QString(), &answer);
        QCOMPARE(seen.buttons.join(','), buttons);
        QCOMPARE(seen.defaultButton, defaultButton);
        QCOMPARE(int(answer), enterAnswers);
    }

    void eachButtonGivesItsAnswer_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("save") << "保存" << int(PromptAnswer::Save);
        QTest::newRow("discard") << "不保存" << int(PromptAnswer::Discard);
        QTest::newRow("cancel") << "取消" << int(PromptAnswer::Cancel);
    }
    void eachButtonGivesItsAnswer()
    {
        QFETCH(QString, press);
        QFETCH(int, answer);
        PromptAnswer got = PromptAnswer::Ok;
        const SeenBox seen = showAndPress([](Prompter &p) { return p.askToSaveEdits(); }, press, &got);
        QCOMPARE(int(got), answer);
        QCOMPARE(seen.caption, QStringLiteral("系统提示"));
    }

    // The box carries its caption alone: the application has no display name that the desktop
    // would append to every title.
    void captionAlone()
    {
        // Sets both the application name and the display name to the same value, which the first
        // two checks confirm before any box is shown.
        setUpApplication(*qApp);
        QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("kirn"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("kirn"));
        PromptAnswer answer;
        const SeenBox seen = showAndPress([](Prompter &p) { p.inform(QStringLiteral("完成")); return PromptAnswer::Ok; },
                                          QString(), &answer);
        QCOMPARE(seen.caption, QStringLiteral("软件提示"));
    }

    // A box is at least as wide as its caption needs beside the title bar's icon and buttons,
    // however short its text: "软件提示" over "完成" is not cut to "软…".
    void boxIsWideEnoughForItsCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("short text") << "软件提示" << "完成";
        QTest::newRow("long caption") << "单据修改认证！请输入操作员密码" << "好";
        QTest::newRow("long text") << "软件提示" << QString(60, QChar(0x4E2D));
    }
    void boxIsWideEnoughForItsCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        PromptAnswer answer;
        const SeenBox seen = showAndPress([&](Prompter &p) {
            return p.ask(PromptKind::Warning, caption, text, PromptButtons::Ok);
        }, QString(), &answer);
        QCOMPARE(seen.caption, caption);
        QFont titleFont = seen.font;
        titleFont.setBold(true);
        // The caption is measured in the box's font made bold, plus 120 pixels for the title bar's
        // icon and buttons. A caption 80 pixels wide therefore needs a box at least 200 pixels
        // wide.
        const int needed = QFontMetrics(titleFont).horizontalAdvance(caption) + 120;
        QVERIFY2(seen.width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(seen.width).arg(needed)));
    }

    // Qt's own dialogs (file chooser, print dialog and preview, context menus) use Qt's catalogue.
    void qtDialogsSpeakChinese()
    {
        // Returns false when the catalogue cannot be loaded, in which case the test is skipped
        // rather than failed.
        if (!installQtChineseTranslations(*QCoreApplication::instance()))
            QSKIP("Qt's Chinese translations are not installed (package qt6-translations-l10n)");
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("打开(&O)"));
        QCOMPARE(QCoreApplication::translate("QPrintPreviewDialog", "Print"), QStringLiteral("打印"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("复制(&C)"));
    }
};

// A full QApplication is required, since these tests open real message boxes.
QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
