#include "app/DocumentType.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kirn;

// The program's own registration of its document type, beside the one the package installs.
class TestDocumentType : public QObject
{
    Q_OBJECT

    QTemporaryDir m_system; // stands for /usr/share
    std::unique_ptr<QTemporaryDir> m_user; // the user's data folder of one test
    QString m_userData;

    static QString readText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_system.isValid());
        qputenv("XDG_DATA_DIRS", m_system.path().toUtf8());
    }
    // Each test has a user data folder of its own (the desktop database refresh the registration
    // starts runs on after the test).
    void init()
    {
        m_user = std::make_unique<QTemporaryDir>();
        QVERIFY(m_user->isValid());
        qputenv("XDG_DATA_HOME", m_user->path().toUtf8());
        m_userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QCOMPARE(m_userData, m_user->path());
    }
    void cleanup() { QDir(m_system.path() + "/mime").removeRecursively(); }

    void registersWhereNothingIsInstalled()
    {
        QVERIFY(registerDocumentType(QStringLiteral("Tavilo软件"), QStringLiteral(".krn"), "/opt/kirn/kirn"));
        QVERIFY(QFileInfo::exists(m_userData + "/mime/packages/tavilo-krn.xml"));
        QVERIFY(QFileInfo::exists(m_userData + "/applications/tavilo-krn.desktop"));
    }

    void installedPackageLeavesNothingToDo()
    {
        const QString shipped = QFINDTESTDATA("../data/packaging/tavilo-krn.xml");
        QVERIFY(!shipped.isEmpty());
        QVERIFY(QDir().mkpath(m_system.path() + "/mime/packages"));
        QVERIFY(QFile::copy(shipped, m_system.path() + "/mime/packages/tavilo-krn.xml"));

        QVERIFY(!registerDocumentType(QStringLiteral("Tavilo软件"), QStringLiteral(".krn"), "/usr/bin/kirn"));
        QVERIFY(!QFileInfo::exists(m_userData + "/mime/packages/tavilo-krn.xml"));
        QVERIFY(!QFileInfo::exists(m_userData + "/applications/tavilo-krn.desktop"));
    }

    // The package's files describe the same type the program registers: the same type name,
    // comment and pattern, and a menu entry that opens it with the program.
    void packageFilesMatchTheProgramsRegistration()
    {
        QVERIFY(registerDocumentType(QStringLiteral("Tavilo软件"), QStringLiteral(".krn"), "/opt/kirn/kirn"));
        const QString own = readText(m_userData + "/mime/packages/tavilo-krn.xml");
        const QString shipped = readText(QFINDTESTDATA("../data/packaging/tavilo-krn.xml"));
        QVERIFY(!shipped.isEmpty());
        for (const QString &part : {QStringLiteral("<mime-type type=\"application/x-tavilo-krn\">"),
                                    QStringLiteral("<comment>Tavilo软件</comment>"),
                                    QStringLiteral("<glob pattern=\"*.krn\"/>")}) {
            QVERIFY2(own.contains(part), qPrintable(part));
            QVERIFY2(shipped.contains(part), qPrintable(part));
        }
        const QString entry = readText(QFINDTESTDATA("../data/packaging/kirn.desktop"));
        const QStringList lines = entry.split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-tavilo-krn;")));
        QVERIFY(lines.contains(QStringLiteral("Exec=kirn %f")));
        QVERIFY(lines.contains(QStringLiteral("Icon=kirn")));
    }
};

QTEST_GUILESS_MAIN(TestDocumentType)
#include "tst_documenttype.moc"
