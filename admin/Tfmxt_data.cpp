/*
 * Builds the data maintenance window with three panels, backup, restore and clear all data, plus a
 * red note. Every database operation goes through m_maintenance, and every question and message
 * goes through the context's prompter. Restore takes two steps. restore() checks and copies the
 * chosen file. takeRestoredIntoUse() then, after more questions, closes the other windows, makes a
 * safety copy of the current data and switches to the restored copy. Each long copy is wrapped in
 * a CopyProgress held in its own scope, so the progress dialog is gone before the result message
 * appears.
 */
#include "Tfmxt_data.h"

#include "app/AppContext.h"
#include "ui/recordwindow/ChildActivation.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace kirn::admin {
namespace {

// Copies of at least this many database pages (8 MB at the usual 4 KB page) show their progress.
constexpr qint64 LargeCopyPages = 2048;

// Shows a modal progress dialog while a large database is copied; small copies finish unseen.
class CopyProgress
{
public:
    CopyProgress(QWidget *parent, QString label) : m_parent(parent), m_label(std::move(label)) {}

    // The callback captures this, so the CopyProgress must outlive the copy it reports on. The
    // callers keep it alive by holding it in a block around the call.
    db::DatabaseArchive::Progress callback()
    {
        return [this](qint64 done, qint64 total) { report(done, total); };
    }

private:
    void report(qint64 done, qint64 total)
    {
        // Whether a dialog is shown is decided only by reports that arrive while no dialog exists
        // yet. Once created, the dialog stays and is updated on every later report.
        if (!m_dialog) {
            if (total < LargeCopyPages)
                return;
            // The 0..1 range is only a placeholder, because report sets the real maximum right
            // below. The empty cancel text and the null cancel button leave the copy with no way
            // to be interrupted.
            m_dialog = std::make_unique<QProgressDialog>(m_label, QString(), 0, 1, m_parent);
            m_dialog->setObjectName(QStringLiteral("copyProgress"));
            m_dialog->setWindowTitle(QStringLiteral("数据维护"));
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setCancelButton(nullptr);
            // A minimum duration of zero shows the dialog at once, without Qt's usual delay.
            m_dialog->setMinimumDuration(0);
        }
        // QProgressDialog takes int values, so a larger total is divided down. Example: total
        // 5,000,000,000 gives scale 5e9/2147483647 = 2, plus 1, which is 3. The maximum becomes
        // 1,666,666,666, and done = 3e9 shows as 1,000,000,000.
        const int scale = total > INT_MAX ? int(total / INT_MAX) + 1 : 1;
        m_dialog->setMaximum(int(total / scale));
        m_dialog->setValue(int(done / scale));
    }

    QWidget *m_parent;
    QString m_label;
    std::unique_ptr<QProgressDialog> m_dialog;
};

// Makes a push button with the given caption, owned by parent and found under objectName.
QPushButton *button(QWidget *parent, const char *objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    return b;
}

// A text box with a browse button after it.
QHBoxLayout *boxWithBrowseButton(QLineEdit *box, QToolButton *browse)
{
    browse->setText(QStringLiteral("..."));
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(box, 1);
    row->addWidget(browse);
    return row;
}

} // namespace

// m_maintenance is built from the same context, so it works on the database this window's messages
// refer to.
Tfmxt_data::Tfmxt_data(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_maintenance(context)
{
    setWindowTitle(QStringLiteral("数据维护"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildBackupPanel());
    layout->addWidget(buildRestorePanel());
    layout->addWidget(buildClearingPanel());
    layout->addWidget(buildNote());
    layout->addStretch();
    resize(560, 440);
    new ChildActivation(this);
}

Tfmxt_data::~Tfmxt_data() = default;

// The folder box is filled in at start, so a backup can run without browsing first.
QWidget *Tfmxt_data::buildBackupPanel()
{
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("backuppanel"));
    m_backupFolder = new QLineEdit(panel);
    m_backupFolder->setObjectName(QStringLiteral("backupdir"));
    // A folder of this machine, written with a trailing separator as the backup rule expects.
    m_backupFolder->setText(QDir::toNativeSeparators(m_context.desktop().documentsFolder() + QLatin1Char('/')));
    auto *browse = new QToolButton(panel);
    browse->setObjectName(QStringLiteral("backupdirbrowse"));
    connect(browse, &QToolButton::clicked, this, &Tfmxt_data::chooseBackupFolder);
    QPushButton *run = button(panel, "SpeedButton1", QStringLiteral("数据备份"));
    connect(run, &QPushButton::clicked, this, &Tfmxt_data::backup);

    auto *v = new QVBoxLayout(panel);
    v->addWidget(new QLabel(QStringLiteral("数据库备份设备路径名称和文件名。【文件名按日期自动生成】"), panel));
    auto *row = boxWithBrowseButton(m_backupFolder, browse);
    row->addWidget(run);
    v->addLayout(row);
    v->addWidget(new QLabel(QStringLiteral("只要选择备份目录，备份文件名按日期自动创建。\n 例：2000-01-01.bak"), panel));
    return panel;
}

QWidget *Tfmxt_data::buildRestorePanel()
{
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("restorepanel"));
    QPushButton *run = button(panel, "SpeedButton2", QStringLiteral("数据恢复"));
    connect(run, &QPushButton::clicked, this, &Tfmxt_data::restore);
    m_restoreFile = new QLineEdit(panel);
    m_restoreFile->setObjectName(QStringLiteral("storefilename"));
    auto *browse = new QToolButton(panel);
    browse->setObjectName(QStringLiteral("storefilenamebrowse"));
    connect(browse, &QToolButton::clicked, this, &Tfmxt_data::chooseRestoreFile);

    auto *v = new QVBoxLayout(panel);
    v->addWidget(new QLabel(QStringLiteral("数据库恢复设备路径名称："), panel));
    auto *row = boxWithBrowseButton(m_restoreFile, browse);
    row->addWidget(run);
    v->addLayout(row);
    return panel;
}

QWidget *Tfmxt_data::buildClearingPanel()
{
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("clearpanel"));
    QPushButton *run = button(panel, "SpeedButton5", QStringLiteral("清空所有数据"));
    connect(run, &QPushButton::clicked, this, &Tfmxt_data::clearAll);
    auto *row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("清空数据后，数据库内数据将全部删除："), panel), 1);
    row->addWidget(run);
    return panel;
}

QWidget *Tfmxt_data::buildNote()
{
    auto *note = new QLabel(QStringLiteral("数据备份时，请确认已经在系统数据库中设定好备份介质名称！\n"
                                           "数据恢复时，为确保数据不会丢失，先备份！"),
                            this);
    note->setObjectName(QStringLiteral("Memo1"));
    note->setStyleSheet(QStringLiteral("color: red;"));
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return note;
}

void Tfmxt_data::chooseBackupFolder()
{
    // If the dialog is cancelled, the optional is empty and the box keeps its text.
    if (const auto folder = m_context.desktop().chooseFolder(this, QStringLiteral("选择备份目录")))
        m_backupFolder->setText(QDir::toNativeSeparators(*folder));
}

void Tfmxt_data::chooseRestoreFile()
{
    // The filter offers .bak files first, with all files as the fallback. A cancelled dialog
    // leaves the box unchanged.
    if (const auto file = m_context.desktop().chooseOpenFile(this, QStringLiteral("选择恢复文件"),
                                                             QStringLiteral("备份文件 (*.bak);;所有文件 (*)")))
        m_restoreFile->setText(QDir::toNativeSeparators(*file));
}

void Tfmxt_data::backup()
{
    const QString folder = m_backupFolder->text();
    // A folder of only spaces is refused. A folder that is accepted is passed on exactly as typed,
    // without trimming.
    if (folder.trimmed().isEmpty()) {
        m_context.prompter().warn(QStringLiteral("请选择备份文件的路径"));
        return;
    }
    // A second backup of the day takes the time into its name, when the operator wants one.
    const DataMaintenance::BackupName name = m_maintenance.backupName(folder);
    // dayTaken means the dated file already exists. The question shows that file and the
    // alternative name backupName proposes, and answering no ends the backup with nothing written.
    if (name.dayTaken
        && !m_context.prompter().confirm(
            QStringLiteral("程序提示"),
            QStringLiteral("今天的备份文件 %1 已经存在。\n是否另存为 %2？")
                .arg(QDir::toNativeSeparators(DataMaintenance::backupFile(folder, m_context.clock().today())),
                     QDir::toNativeSeparators(name.file)),
            PromptButtons::YesNo))
        return;
    QString error;
    bool ok;
    {
        CopyProgress progress(this, QStringLiteral("正在备份数据，请稍候……"));
        ok = m_maintenance.backupTo(name.file, progress.callback(), &error);
    }
    if (ok) {
        m_context.prompter().inform(QStringLiteral("数据库备份成功\n备份文件：") + QDir::toNativeSeparators(name.file));
    } else {
        // The log records the target file and the error, while the message box shows only the
        // error.
        qWarning("backup to %s failed: %s", qPrintable(name.file), qPrintable(error));
        m_context.prompter().error(QStringLiteral("数据备份出错！\n") + error);
    }
}

void Tfmxt_data::restore()
{
    const QString chosen = m_restoreFile->text();
    if (chosen.trimmed().isEmpty()) {
        m_context.prompter().warn(QStringLiteral("请选择恢复文件"));
        return;
    }
    QString error;
    db::Refusal refusal = db::Refusal::None;
    // restore fills error and refusal. A NotOurs refusal gets its own first line, and every other
    // failure gets the general one.
    if (!m_maintenance.restore(chosen, &error, &refusal)) {
        qWarning("restore of %s refused: %s", qPrintable(chosen), qPrintable(error));
        const QString first = refusal == db::Refusal::NotOurs ? QStringLiteral("备份文件不是本系统的数据库，或者已经被修改")
                                                              : QStringLiteral("数据恢复出错!");
        m_context.prompter().error(first + u'\n' + error);
        return;
    }
    // Checked and copied; nothing is restored until the copy is taken into use.
    m_context.prompter().inform(QStringLiteral("备份文件检查无误"));
    // Questions whose yes replaces or deletes data default to no.
    if (m_context.prompter().confirmDestructive(QStringLiteral("程序提示"),
                                                QStringLiteral("现在就启用恢复的数据吗？\n"
                                                               "启用前先备份现在的数据，其它窗口将被关闭。"),
                                                PromptButtons::YesNo))
        takeRestoredIntoUse();
}

void Tfmxt_data::takeRestoredIntoUse()
{
    Prompter &prompter = m_context.prompter();
    // The check for unpaid bills comes first. Declining here leaves everything as it was, with no
    // window closed and no copy made.
    if (m_maintenance.hasUnpaidBills()
        && !prompter.confirmDestructive(
            QStringLiteral("程序提示"),
            QStringLiteral("现在的数据中尚有未结业务，启用恢复的数据后，这些业务只保留在现在数据的备份中。\n"
                           "您一定要启用恢复的数据吗？"),
            PromptButtons::OkCancel))
        return;
    WorkspaceHooks *workspace = m_context.workspace();
    // With no workspace there are no other windows to close. If closing is refused, the method
    // stops before anything is copied.
    if (workspace && !workspace->closeOtherWindows(this)) {
        prompter.warn(QStringLiteral("其它窗口没有关闭，恢复的数据没有启用。"));
        return;
    }
    QString safetyCopy;
    QString error;
    bool ok;
    {
        CopyProgress progress(this, QStringLiteral("正在备份现在的数据，请稍候……"));
        ok = m_maintenance.takeRestoredIntoUse(progress.callback(), &safetyCopy, &error);
    }
    if (!ok) {
        qWarning("restored database not taken into use: %s", qPrintable(error));
        // The three messages tell apart where the switch failed. A closed database needs a
        // restart. An empty safetyCopy means the backup of the current data failed. Otherwise the
        // restored data was not taken into use and the old data is still in use.
        if (!m_context.database().isOpen())
            prompter.error(QStringLiteral("数据库联接出错！请退出系统后重新启动。"));
        else if (safetyCopy.isEmpty())
            prompter.error(QStringLiteral("现在的数据备份出错，恢复的数据没有启用！"));
        else
            prompter.error(QStringLiteral("启用恢复的数据出错，系统继续使用原来的数据。"));
        return;
    }
    // The workspace's databaseReplaced is preferred. Without a workspace, only the parameters are
    // reloaded.
    if (workspace)
        workspace->databaseReplaced();
    else
        m_context.reloadParameters();
    prompter.inform(QStringLiteral("数据恢复成功，恢复的数据已启用。\n原来的数据已备份到：")
                    + QDir::toNativeSeparators(safetyCopy));
}

void Tfmxt_data::clearAll()
{
    if (!m_context.prompter().confirmDestructive(QStringLiteral("程序提示！"), QStringLiteral("确定要删除系统所有数据吗？"),
                                                 PromptButtons::OkCancel))
        return;
    QString error;
    // On failure, the detail goes only to the log. The operator sees a general message.
    if (m_maintenance.clearBusinessData(&error)) {
        m_context.prompter().inform(QStringLiteral("数据清空完毕"));
    } else {
        qWarning("clearing failed: %s", qPrintable(error));
        m_context.prompter().error(QStringLiteral("清空数据出错！"));
    }
}

} // namespace kirn::admin
