/*
 * Checks how the settings file in a home folder is read and written: ConfigurationSettings from
 * config::readConfiguration, DatabaseSettings and the connection that db::connectionFor derives
 * from them, and the warning from config::passwordExposure. It also covers IniFile's parsing and
 * refusals and the GBK helpers that the file's text goes through. Every test uses a fresh
 * QTemporaryDir, and most write their file through writeIni, which stores the text GBK-encoded.
 */
#include "config/Configuration.h"
#include "config/IniFile.h"
#include "db/Database.h"
#include "text/Gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kirn;

class TestConfiguration : public QObject
{
    Q_OBJECT

    static void writeIni(const QString &home, const QString &text)
    {
        // QVERIFY inside this helper returns from the helper only, so a failed open lets the
        // calling test go on without a file. gbk::encode is dereferenced unchecked, so the text
        // must be GBK-encodable.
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

        // An empty but existing file gives the defaults, unlike missingFileLeavesSettingsEmpty,
        // where no file gives empty fields. The card type defaults to a single blank, not to an
        // empty text.
        QTest::newRow("empty file: defaults")
            << QString() << "Tavilo软件" << "POS58" << " " << "USB" << "";
        QTest::newRow("values as written")
            << "[systitle]\r\nformcaption=丽人美发\r\nprinter=POS76\r\n[SYSCARD]\r\nCARDTYPE=IC\r\nCARDCOMM=COM3\r\n"
            << "丽人美发" << "POS76" << "IC" << "COM3" << "";
        // Section and key names match in any case.
        QTest::newRow("names without regard to case")
            << "[SYSTITLE]\r\nFormCaption=A\r\n[syscard]\r\ncardtype=IC\r\n"
            << "A" << "POS58" << "IC" << "USB" << "";
        // A key written with nothing after '=' keeps its empty value instead of taking the
        // default; for example, CARDTYPE= reads "" and not " ".
        QTest::newRow("present but empty stays empty")
            << "[systitle]\r\nformcaption=\r\npigfile=\r\n[SYSCARD]\r\nCARDTYPE=\r\n"
            << "" << "POS58" << "" << "USB" << "";
        // A key is looked up only in its own section, so formcaption under SYSCARD leaves the
        // caption at its default.
        QTest::newRow("key of another section is not taken")
            << "[SYSCARD]\r\nformcaption=X\r\n" << "Tavilo软件" << "POS58" << " " << "USB" << "";
        // The line is split at its first '=' only, so later equals signs stay in the value.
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

    // With no file at all, readConfiguration gives empty fields rather than defaults, the card
    // layer is off, and readDatabaseSettings reports failure.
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
        // A [DATABASE] section holding only an empty PASSWORD is enough for success. The alias
        // takes its default, and the password stays empty.
        writeIni(home.path(), QStringLiteral("[DATABASE]\r\nPASSWORD=\r\n"));
        DatabaseSettings db;
        QVERIFY(config::readDatabaseSettings(home.path(), &db));
        QCOMPARE(db.alias, QStringLiteral("KIRNhair"));
        QCOMPARE(db.password, QString());
    }

    // Which database a desk uses, from its [DATABASE] keys.
    void databaseConnection_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("understood");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("where"); // the file's name, or database@host:port as user
        // With no SRC, the SQLite file is the default alias in lower case plus ".db". The next row
        // shows the same rule for SRC=Shop2, which gives shop2.db.
        QTest::newRow("no keys: the file of the default alias")
            << "[DATABASE]\r\n" << true << int(db::Engine::Sqlite) << "kirnhair.db";
        QTest::newRow("empty DRIVER is SQLite")
            << "[DATABASE]\r\nDRIVER=\r\nSRC=Shop2\r\n" << true << int(db::Engine::Sqlite) << "shop2.db";
        QTest::newRow("server with every key")
            << "[DATABASE]\r\nDRIVER=PGSQL\r\nSRC=KIRNhair\r\nHOST=192.168.1.10\r\nPORT=5433\r\nUSER=desk\r\n"
            << true << int(db::Engine::Postgres) << "kirnhair@192.168.1.10:5433 as desk";
        // Without HOST, PORT or USER, the host and user stay empty and the port is 0, which the
        // format below shows as "chain@:0 as ".
        QTest::newRow("server, driver in any case, default port and local socket")
            << "[DATABASE]\r\ndriver=pgsql\r\nSRC=Chain\r\n" << true << int(db::Engine::Postgres) << "chain@:0 as ";
        QTest::newRow("unknown driver") << "[DATABASE]\r\nDRIVER=ORACLE\r\n" << false << 0 << "";
        QTest::newRow("port not a number") << "[DATABASE]\r\nDRIVER=PGSQL\r\nPORT=5x\r\n" << false << 0 << "";
        // 70000 is above 65535, the highest TCP port, so it is refused like a port that is not a
        // number.
        QTest::newRow("port out of range") << "[DATABASE]\r\nDRIVER=PGSQL\r\nPORT=70000\r\n" << false << 0 << "";
    }
    void databaseConnection()
    {
        QFETCH(QString, ini);
        QFETCH(bool, understood);
        QFETCH(int, engine);
        QFETCH(QString, where);
        QTemporaryDir home;
        // Each row's text ends inside [DATABASE], so the password and POINTID appended here land
        // in that section. POINTID is written with blanks around it so the trimming can be
        // checked.
        writeIni(home.path(), ini + QStringLiteral("PASSWORD=secret\r\nPOINTID= 02 \r\n"));
        DatabaseSettings settings;
        // Reading the settings succeeds even for rows that connectionFor refuses; the refusal
        // comes only at the second step.
        QVERIFY(config::readDatabaseSettings(home.path(), &settings));
        db::ConnectionSettings connection;
        QString error;
        QCOMPARE(db::connectionFor(home.path(), settings, &connection, &error), understood);
        // The error text is set exactly when the settings are refused.
        QCOMPARE(error.isEmpty(), understood);
        // The desk's own shop number is read with the other settings, without blanks.
        QCOMPARE(config::readConfiguration(home.path()).pointId, QStringLiteral("02"));
        if (!understood)
            return;
        QCOMPARE(int(connection.engine), engine);
        if (connection.engine == db::Engine::Sqlite) {
            QCOMPARE(QFileInfo(connection.file).fileName(), where);
            // The SQLite file lies directly in the home folder. Both sides go through QFileInfo
            // absolute forms, so a relative or differently spelled home path still compares equal.
            QCOMPARE(QFileInfo(connection.file).absolutePath(), QFileInfo(home.path()).absoluteFilePath());
        } else {
            // The first arg fills %1 and %2 with database and host, and the next two calls fill %3
            // with the port and %4 with the user.
            QCOMPARE(QStringLiteral("%1@%2:%3 as %4").arg(connection.database, connection.host)
                         .arg(connection.port).arg(connection.user), where);
            // A server connection carries the password from PASSWORD.
            QCOMPARE(connection.password, QStringLiteral("secret"));
        }
    }

    // How a desk encrypts its connection to the server: SSLMODE and SSLROOTCERT, a relative root
    // certificate found in the home folder; anything else refused before a connection is tried.
    void encryptionKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("mode");      // empty: refused
        QTest::addColumn<QString>("rootCert");  // %1: the home folder
        QTest::addColumn<QString>("refusal");
        // With no SSLMODE key, the mode is prefer.
        QTest::newRow("no keys: encrypted where the server offers it") << "" << "prefer" << "" << "";
        // A relative SSLROOTCERT is resolved against the absolute home folder, which fills %1 in
        // this column.
        QTest::newRow("verify-full with a certificate in the home folder")
            << "SSLMODE=verify-full\r\nSSLROOTCERT=certs/root.crt\r\n" << "verify-full" << "%1/certs/root.crt" << "";
        // The mode is lower-cased, and an absolute certificate path is kept as written.
        QTest::newRow("mode in capitals, certificate elsewhere")
            << "SSLMODE=REQUIRE\r\nSSLROOTCERT=/etc/kirn/chain-root.crt\r\n" << "require" << "/etc/kirn/chain-root.crt" << "";
        QTest::newRow("never encrypted") << "SSLMODE=disable\r\n" << "disable" << "" << "";
        QTest::newRow("empty mode is the default") << "SSLMODE=\r\n" << "prefer" << "" << "";
        QTest::newRow("verify-ca is not offered")
            << "SSLMODE=verify-ca\r\n" << "" << "" << "配置文件中的加密方式 SSLMODE=“verify-ca”不可用：只能是 disable、prefer、require 或 verify-full";
        QTest::newRow("misspelt mode")
            << "SSLMODE=verify_full\r\n" << "" << "" << "配置文件中的加密方式 SSLMODE=“verify_full”不可用：只能是 disable、prefer、require 或 verify-full";
        // Qt's PostgreSQL connect options are separated by ';', so a path holding one could add an
        // option of its own, as the sslmode in this row would.
        QTest::newRow("certificate path with a semicolon")
            << "SSLMODE=verify-full\r\nSSLROOTCERT=certs/a;sslmode=disable\r\n" << "" << ""
            << "配置文件中的根证书 SSLROOTCERT=“certs/a;sslmode=disable”不可用：路径中不能有“;”";
    }
    void encryptionKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, mode);
        QFETCH(QString, rootCert);
        QFETCH(QString, refusal);
        QTemporaryDir home;
        // Every row is a server connection with a host, and the row's keys are appended to this
        // [DATABASE] section.
        writeIni(home.path(), QStringLiteral("[DATABASE]\r\nDRIVER=PGSQL\r\nSRC=chain\r\nHOST=db.example\r\n") + keys);
        DatabaseSettings settings;
        QVERIFY(config::readDatabaseSettings(home.path(), &settings));
        db::ConnectionSettings connection;
        QString error;
        QCOMPARE(db::connectionFor(home.path(), settings, &connection, &error), refusal.isEmpty());
        // On success the error stays empty. On refusal it equals the expected text exactly, with
        // the offending value quoted.
        QCOMPARE(error, refusal);
        if (!refusal.isEmpty())
            return;
        QCOMPARE(connection.sslMode, mode);
        // Rows without %1 keep their rootCert text as it is, and an empty one stays empty.
        QCOMPARE(connection.sslRootCert, rootCert.arg(QFileInfo(home.path()).absoluteFilePath()));
    }

    // kirn.ini holding a server's password, readable by others: the start warns; a file of its
    // owner alone, or one without a server password, says nothing.
    void passwordReadableByOthers_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("warned");
        const QString server = QStringLiteral("DRIVER=PGSQL\r\nPASSWORD=secret\r\n");
        // Modes 0644 and 0640 let group or others read the file and warn. Modes 0600 and 0400
        // leave it to the owner and stay silent.
        QTest::newRow("server password, readable by everyone") << server << 0644 << true;
        QTest::newRow("server password, readable by the group") << server << 0640 << true;
        QTest::newRow("server password, owner alone") << server << 0600 << false;
        QTest::newRow("server password, owner reads only") << server << 0400 << false;
        // An empty password, or no DRIVER and so a SQLite file, gives no warning whatever the
        // mode.
        QTest::newRow("server without a password") << "DRIVER=PGSQL\r\nPASSWORD=\r\n" << 0644 << false;
        QTest::newRow("own SQLite file, default password unused") << "" << 0644 << false;
    }
    void passwordReadableByOthers()
    {
        QFETCH(QString, keys);
        QFETCH(int, mode);
        QFETCH(bool, warned);
        QTemporaryDir home;
        writeIni(home.path(), QStringLiteral("[DATABASE]\r\nSRC=chain\r\n") + keys);
        const QString ini = config::iniPath(home.path());
        // The mode is set after writing, since writeIni leaves the file with whatever mode the
        // process's umask gives.
        QCOMPARE(::chmod(QFile::encodeName(ini).constData(), mode_t(mode)), 0);
        DatabaseSettings settings;
        QVERIFY(config::readDatabaseSettings(home.path(), &settings));
        const QString warning = config::passwordExposure(home.path(), settings);
        QCOMPARE(!warning.isEmpty(), warned);
        if (warned)
            QCOMPARE(warning, QStringLiteral("配置文件 %1 中有数据库服务器的密码，但是其他用户也能读取这个文件；"
                                             "请执行 chmod 600 %1，只让本机运行收银程序的用户读写它")
                                  .arg(ini));
    }

    void cardLayerOnlyForExactIc_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        // Only the exact upper-case IC switches the card layer on. This comparison is
        // case-sensitive, unlike key names.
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
        // The file starts with a comment line and holds other keys, so the test can show that
        // writing back keeps them.
        writeIni(home.path(), QStringLiteral("; shop settings\r\n[systitle]\r\nformcaption=丽人\r\n[SYSCARD]\r\nCARDTYPE=IC\r\n"));
        QVERIFY(config::writePictureFile(home.path(), QStringLiteral("/home/店/桌面.bmp")));
        const ConfigurationSettings s = config::readConfiguration(home.path());
        QCOMPARE(s.pigfile, QStringLiteral("/home/店/桌面.bmp"));
        QCOMPARE(s.formcaption, QStringLiteral("丽人"));
        QCOMPARE(s.cardType, QStringLiteral("IC"));
        QFile f(config::iniPath(home.path()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The leading comment survives byte for byte.
        QVERIFY(bytes.startsWith("; shop settings\r\n"));
        // The new path is stored as GBK bytes, not UTF-8.
        QVERIFY(bytes.contains(*gbk::encode(QStringLiteral("桌面"))));
    }

    void pictureFileNotWrittenWithoutIni()
    {
        QTemporaryDir home;
        // Without an existing file, writePictureFile fails and creates none.
        QVERIFY(!config::writePictureFile(home.path(), QStringLiteral("/a.bmp")));
        QVERIFY(!QFile::exists(config::iniPath(home.path())));
    }

    void encodingOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("caption");
        const QByteArray line = "[systitle]\r\nformcaption=";
        QTest::newRow("GBK") << line + *gbk::encode(QStringLiteral("丽人美发")) << "丽人美发";
        // The three bytes are the UTF-8 byte-order mark.
        QTest::newRow("UTF-8 with a byte-order mark") << "\xEF\xBB\xBF" + line + QStringLiteral("丽人美发").toUtf8() << "丽人美发";
        QTest::newRow("UTF-8 without a byte-order mark") << line + QStringLiteral("丽人美发").toUtf8() << "丽人美发";
        QTest::newRow("plain ASCII") << line + "Salon 7" << "Salon 7";
        // Valid GBK, but not valid UTF-8 (a lone lead byte at the end).
        QTest::newRow("GBK that starts like UTF-8") << line + *gbk::encode(QStringLiteral("美发店")) << "美发店";
    }
    void encodingOfTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, caption);
        QTemporaryDir home;
        QFile f(config::iniPath(home.path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(config::readConfiguration(home.path()).formcaption, caption);
    }

    void fileThatIsNoSettingsFileIsRefused()
    {
        QTemporaryDir home;
        const QString path = config::iniPath(home.path());
        // A FIFO stands in the file's place. Opening a FIFO for reading would block until a writer
        // appears, so load refuses it as not a regular file.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        QString problem;
        QVERIFY(!IniFile::load(path, &problem));
        QCOMPARE(problem, QStringLiteral("配置文件 %1 不是普通文件").arg(path));
        DatabaseSettings settings;
        QVERIFY(!config::readDatabaseSettings(home.path(), &settings, &problem));
        QCOMPARE(problem, QStringLiteral("配置文件 %1 不是普通文件").arg(path));
        // readConfiguration reports nothing of its own and gives empty settings.
        QVERIFY(config::readConfiguration(home.path()).formcaption.isEmpty());
        // The FIFO is removed so that a regular file can take the same path.
        QVERIFY(QFile::remove(path));

        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[DATABASE]\r\nSRC=x\r\n");
        // A file of exactly MaxSize bytes is still accepted. The single byte appended below makes
        // it one too many and brings the size refusal.
        QVERIFY(f.resize(IniFile::MaxSize));
        f.close();
        QVERIFY(IniFile::load(path));
        QVERIFY(f.open(QIODevice::Append));
        f.write("y");
        f.close();
        QVERIFY(!IniFile::load(path, &problem));
        QCOMPARE(problem, QStringLiteral("配置文件 %1 太大（超过1MB）").arg(path));
        // A missing file is no problem of its own: the caller says the file was not found.
        QVERIFY(!IniFile::load(home.filePath("none.ini"), &problem));
        QCOMPARE(problem, QString());
    }

    void valuesNeverBreakTheirLine_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Each row would change the file's structure if written: a line break or NUL in a value
        // would start a new line. An '=' or line break in a key, or a ']' in a section, would
        // break the name.
        QTest::newRow("value with a line feed") << "systitle" << "pigfile" << "/a.bmp\n[DATABASE]\nSRC=../x";
        QTest::newRow("value with a carriage return") << "systitle" << "pigfile" << "/a.bmp\r[DATABASE]";
        QTest::newRow("value with a Unicode line separator") << "systitle" << "pigfile" << QStringLiteral("/a\u2028b");
        QTest::newRow("value with a NUL") << "systitle" << "pigfile" << QString(QStringLiteral("/a") + QChar(0) + "b");
        QTest::newRow("key with an equals sign") << "systitle" << "a=b" << "x";
        QTest::newRow("key with a line feed") << "systitle" << "a\nb" << "x";
        QTest::newRow("section with a bracket") << "sys]title" << "a" << "x";
        // After trimming, a key starting with ';' would read back as a comment, and one starting
        // with '[' as a section header.
        QTest::newRow("key read back as a comment") << "systitle" << " ;a" << "x";
        QTest::newRow("key read back as a section") << "systitle" << "[a" << "]";
    }
    void valuesNeverBreakTheirLine()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        IniFile ini = IniFile::fromText(config::defaultIniText());
        const QString before = ini.text();
        QVERIFY(!ini.setValue(section, key, value));
        // A refused setValue leaves the text exactly as it was.
        QCOMPARE(ini.text(), before);
        // The same object still accepts a value holding a tab and non-ASCII characters, so a
        // refusal does not block later writes.
        QVERIFY(ini.setValue(QStringLiteral("systitle"), QStringLiteral("pigfile"), QStringLiteral("/家/a\tb.bmp")));
    }

    // Names are matched without their outer blanks, as they are read from the file, so a value
    // set under a padded name is found again.
    void paddedNamesFindTheirValue()
    {
        IniFile ini = IniFile::fromText(config::defaultIniText());
        // A new section and key are stored under their trimmed names, so either spelling finds
        // them.
        QVERIFY(ini.setValue(QStringLiteral("Extra\t"), QStringLiteral(" Key "), QStringLiteral("1")));
        QCOMPARE(ini.value(QStringLiteral("extra"), QStringLiteral("key")), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(ini.value(QStringLiteral("Extra\t"), QStringLiteral(" Key ")), std::optional<QString>(QStringLiteral("1")));
        // A padded name for an existing section and key updates that entry, and parsing the text
        // again shows it under the plain names.
        QVERIFY(ini.setValue(QStringLiteral(" SYSCARD "), QStringLiteral("CARDTYPE "), QStringLiteral("IC")));
        QCOMPARE(IniFile::fromText(ini.text()).value(QStringLiteral("SYSCARD"), QStringLiteral("CARDTYPE")),
                 std::optional<QString>(QStringLiteral("IC")));
    }

    void pictureFileWithALineBreakIsNotWritten()
    {
        QTemporaryDir home;
        writeIni(home.path(), config::defaultIniText());
        QFile f(config::iniPath(home.path()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // A path holding line breaks is refused, so the [DATABASE] and SRC lines inside it never
        // reach the file.
        QVERIFY(!config::writePictureFile(home.path(), QStringLiteral("/home/a.bmp\n[DATABASE]\nSRC=../../elsewhere")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is byte for byte what it was.
        QCOMPARE(f.readAll(), before);
        DatabaseSettings settings;
        QVERIFY(config::readDatabaseSettings(home.path(), &settings));
        // The alias is still its default, so no SRC from the refused path was taken.
        QCOMPARE(settings.alias, QStringLiteral("KIRNhair"));
    }

    void defaultIniHoldsEveryKey()
    {
        const IniFile ini = IniFile::fromText(config::defaultIniText());
        // has_value tells a key present with an empty value from a missing one, so every key
        // listed must be written in the default text, even if empty.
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
        // byteLength counts ASCII as 1 byte and a Chinese character as 2 bytes. In the euro row
        // both the sign and the 5 count 1 byte each.
        QTest::newRow("ascii") << "abc" << 3 << true;
        QTest::newRow("chinese") << "美发" << 4 << true;
        QTest::newRow("mixed") << "A店1" << 4 << true;
        QTest::newRow("euro sign, GBK's one single-byte sign beyond ASCII") << "€5" << 2 << true;
        // The emoji is one surrogate pair and counts 4 bytes after 'a', for 5 in all, yet it
        // cannot be encoded. The lone surrogate counts 2 bytes.
        QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80") << 5 << false;
        QTest::newRow("lone surrogate") << QString(QStringLiteral("a") + QChar(0xDE00)) << 3 << false;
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
        // Two characters take 4 bytes, and the third would make 6, so the limit of 5 keeps two.
        QCOMPARE(gbk::truncateToBytes(QStringLiteral("美发店"), 5), QStringLiteral("美发"));
        QCOMPARE(gbk::truncateToBytes(QStringLiteral("a美"), 2), QStringLiteral("a"));
        QCOMPARE(gbk::truncateToBytes(QStringLiteral("abc"), 10), QStringLiteral("abc"));
        // The euro sign is 1 byte, so two of them fill 2 bytes exactly.
        QCOMPARE(gbk::truncateToBytes(QStringLiteral("€€€"), 2), QStringLiteral("€€"));
        const QString emoji = QString::fromUtf8("a\xF0\x9F\x98\x80" "b");
        // 'a' (1 byte) plus the emoji (4 bytes) fill 5 bytes, and left(3) keeps 'a' and both
        // surrogate units. At a limit of 4 the pair would be split, so only 'a' stays.
        QCOMPARE(gbk::truncateToBytes(emoji, 5), emoji.left(3));
        QCOMPARE(gbk::truncateToBytes(emoji, 4), QStringLiteral("a"));
        // A lone high surrogate is one unit: the character after it is not swallowed.
        const QString lone = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("bc");
        // 'a' (1) plus the lone unit (2) plus 'b' (1) make 4 bytes, so left(3) keeps 'a', the lone
        // unit and 'b'.
        QCOMPARE(gbk::truncateToBytes(lone, 4), lone.left(3));
    }
};

QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
