#include "config/Configuration.h"
#include "config/IniFile.h"
#include "text/Gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;

class TestConfiguration : public QObject
{
    Q_OBJECT

    static void writeIni(const QString &home, const QString &text)
    {
        QFile f(config::iniPath(home));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(*gbk::encode(text));
    }

private slots:
    void readsKeys_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("cardType");
        QTest::addColumn<QString>("cardComm");
        QTest::addColumn<QString>("pigfile");

        QTest::newRow("empty file: defaults")
            << QString() << "Tavilo软件" << "POS58" << " " << "USB" << "";
        QTest::newRow("values as written")
            << "[systitle]\r\nformcaption=丽人美发\r\nprinter=POS76\r\n[SYSCARD]\r\nCARDTYPE=IC\r\nCARDCOMM=COM3\r\n"
            << "丽人美发" << "POS76" << "IC" << "COM3" << "";
        QTest::newRow("names without regard to case")
            << "[SYSTITLE]\r\nFormCaption=A\r\n[syscard]\r\ncardtype=IC\r\n"
            << "A" << "POS58" << "IC" << "USB" << "";
        QTest::newRow("present but empty stays empty")
            << "[systitle]\r\nformcaption=\r\npigfile=\r\n[SYSCARD]\r\nCARDTYPE=\r\n"
            << "" << "POS58" << "" << "USB" << "";
        QTest::newRow("key of another section is not taken")
            << "[SYSCARD]\r\nformcaption=X\r\n" << "Tavilo软件" << "POS58" << " " << "USB" << "";
        QTest::newRow("value keeps its equals signs")
            << "[systitle]\r\npigfile=/tmp/a=b.bmp\r\n" << "Tavilo软件" << "POS58" << " " << "USB" << "/tmp/a=b.bmp";
    }

    void readsKeys()
    {
        QFETCH(QString, ini);
        QTemporaryDir home;
        writeIni(home.path(), ini);
        const ConfigurationSettings s = config::readConfiguration(home.path());
        QFETCH(QString, caption);
        QFETCH(QString, printer);
        QFETCH(QString, cardType);
        QFETCH(QString, cardComm);
        QFETCH(QString, pigfile);
        QCOMPARE(s.formcaption, caption);
        QCOMPARE(s.printer, printer);
        QCOMPARE(s.cardType, cardType);
        QCOMPARE(s.cardComm, cardComm);
        QCOMPARE(s.pigfile, pigfile);
    }

    void missingFileLeavesSettingsEmpty()
    {
        QTemporaryDir home;
        const ConfigurationSettings s = config::readConfiguration(home.path());
        QVERIFY(s.formcaption.isEmpty());
        QVERIFY(s.printer.isEmpty());
        QVERIFY(!s.cardLayerOn());
        DatabaseSettings db;
        QVERIFY(!config::readDatabaseSettings(home.path(), &db));
    }

    void databaseKeysDefault()
    {
        QTemporaryDir home;
        writeIni(home.path(), QStringLiteral("[DATABASE]\r\nPASSWORD=\r\n"));
        DatabaseSettings db;
        QVERIFY(config::readDatabaseSettings(home.path(), &db));
        QCOMPARE(db.alias, QStringLiteral("KIRNhair"));
        QCOMPARE(db.password, QString());
    }

    void cardLayerOnlyForExactIc_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("IC") << "IC" << true;
        QTest::newRow("ic") << "ic" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("empty") << "" << false;
    }
    void cardLayerOnlyForExactIc()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        ConfigurationSettings s;
        s.cardType = value;
        QCOMPARE(s.cardLayerOn(), on);
    }

    void pictureFileIsWrittenBackInGbk()
    {
        QTemporaryDir home;
        writeIni(home.path(), QStringLiteral("; shop settings\r\n[systitle]\r\nformcaption=丽人\r\n[SYSCARD]\r\nCARDTYPE=IC\r\n"));
        QVERIFY(config::writePictureFile(home.path(), QStringLiteral("/home/店/桌面.bmp")));
        const ConfigurationSettings s = config::readConfiguration(home.path());
        QCOMPARE(s.pigfile, QStringLiteral("/home/店/桌面.bmp"));
        QCOMPARE(s.formcaption, QStringLiteral("丽人"));
        QCOMPARE(s.cardType, QStringLiteral("IC"));
        QFile f(config::iniPath(home.path()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("; shop settings\r\n"));
        QVERIFY(bytes.contains(*gbk::encode(QStringLiteral("桌面"))));
    }

    void pictureFileNotWrittenWithoutIni()
    {
        QTemporaryDir home;
        QVERIFY(!config::writePictureFile(home.path(), QStringLiteral("/a.bmp")));
        QVERIFY(!QFile::exists(config::iniPath(home.path())));
    }

    void defaultIniHoldsEveryKey()
    {
        const IniFile ini = IniFile::fromText(config::defaultIniText());
        for (const auto &[section, key] : {std::pair{"systitle", "formcaption"}, {"systitle", "dialtel"},
                                           {"systitle", "copyrigth"}, {"systitle", "printer"},
                                           {"systitle", "pigfile"}, {"SYSCARD", "CARDTYPE"},
                                           {"SYSCARD", "CARDCOMM"}, {"SYSCARD", "ICPWD"},
                                           {"DATABASE", "SRC"}, {"DATABASE", "PASSWORD"}})
            QVERIFY2(ini.value(QLatin1String(section), QLatin1String(key)).has_value(), key);
    }

    void gbkHelpers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("encodable");
        QTest::newRow("ascii") << "abc" << 3 << true;
        QTest::newRow("chinese") << "美发" << 4 << true;
        QTest::newRow("mixed") << "A店1" << 4 << true;
        QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80") << 5 << false;
    }
    void gbkHelpers()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(bool, encodable);
        QCOMPARE(gbk::byteLength(text), bytes);
        QCOMPARE(gbk::canEncode(text), encodable);
        if (encodable)
            QCOMPARE(gbk::decode(*gbk::encode(text)), text);
    }

    void truncateNeverSplitsACharacter()
    {
        QCOMPARE(gbk::truncateToBytes(QStringLiteral("美发店"), 5), QStringLiteral("美发"));
        QCOMPARE(gbk::truncateToBytes(QStringLiteral("a美"), 2), QStringLiteral("a"));
        QCOMPARE(gbk::truncateToBytes(QStringLiteral("abc"), 10), QStringLiteral("abc"));
    }
};

QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
