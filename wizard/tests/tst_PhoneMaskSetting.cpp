// The phone mask the wizard reads from the program's settings: written by the
// program's own settings store, read back by the plug-in's JSON reader.
#include "PhoneMaskSetting.h"
#include "SettingNames.h"
#include "SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class PhoneMaskSettingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatTheProgramWrote_data();
    void readsWhatTheProgramWrote();
    void handWrittenHives_data();
    void handWrittenHives();
    void followsXdgConfigHome();
};

void PhoneMaskSettingTest::readsWhatTheProgramWrote_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("keyOnly");
    QTest::addColumn<QString>("expected");
    // The mask comes back unchanged.
    QTest::newRow("a mask") << "(000) 000-0000;0;_" << false << "(000) 000-0000;0;_";
    // An empty mask stays empty; the default is used only when the value is absent.
    QTest::newRow("an empty mask") << "" << false << "";
    // The key exists but holds only another value, so the reader falls back to "000-000-0000;0;_".
    QTest::newRow("the key without the value") << "" << true << "000-000-0000;0;_";
}

// Each row writes through the program's own store into an empty temporary folder, then reads the
// folder back with the plug-in's reader.
void PhoneMaskSettingTest::readsWhatTheProgramWrote()
{
    QFETCH(QString, written);
    QFETCH(bool, keyOnly);
    QFETCH(QString, expected);

    QTemporaryDir config;
    {
        // Scoped so the store is destroyed before readPhoneMask reads the folder.
        SettingsStore store(config.path());
        std::optional<SettingsKey> key = store.user().openKey(SettingNames::kSettingsKey, true);
        QVERIFY(key);
        // keyOnly writes an integer under another value name, which creates the key without
        // CallMask.
        if (keyOnly)
            key->writeInteger(SettingNames::kDialMode, 1);
        else
            key->writeString(SettingNames::kCallMask, written);
    }
    QCOMPARE(readPhoneMask(config.path()), expected);
}

void PhoneMaskSettingTest::handWrittenHives_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    // No hive file at all gives the default mask.
    QTest::newRow("no file") << QByteArray() << "000-000-0000;0;_";
    // Key and value names differ from the program's spelling only in letter case and are still
    // found.
    QTest::newRow("other letter case")
        << QByteArray(R"({"version":1,"root":{"keys":{"SOFTWARE":{"keys":{"nuvek":{"keys":{"orvanta light":)"
                      R"({"values":{"callmask":"000-0000;0;_"}}}}}}}}})")
        << "000-0000;0;_";
    // A value that is not a string is treated as missing and gives the default.
    QTest::newRow("a number, not text")
        << QByteArray(R"({"version":1,"root":{"keys":{"Software":{"keys":{"Nuvek":{"keys":{"Orvanta Light":)"
                      R"({"values":{"CallMask":5}}}}}}}}})")
        << "000-000-0000;0;_";
    // Unparsable JSON gives an empty string, not the default.
    QTest::newRow("damaged file") << QByteArray("{ not json") << "";
}

void PhoneMaskSettingTest::handWrittenHives()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);

    QTemporaryDir config;
    // An empty row means the folder is left without any hive file.
    if (!file.isEmpty()) {
        QDir(config.path()).mkpath(QStringLiteral("orvanta-light"));
        QFile hive(config.filePath(QStringLiteral("orvanta-light/user.json")));
        QVERIFY(hive.open(QIODevice::WriteOnly));
        hive.write(file);
    }
    QCOMPARE(readPhoneMask(config.path()), expected);
    // Reading never creates or changes the program's file.
    QCOMPARE(QFile::exists(config.filePath(QStringLiteral("orvanta-light/user.json"))), !file.isEmpty());
}

void PhoneMaskSettingTest::followsXdgConfigHome()
{
    QTemporaryDir config;
    {
        SettingsStore store(config.path());
        store.user()
            .openKey(SettingNames::kSettingsKey, true)
            ->writeString(SettingNames::kCallMask, QStringLiteral("0000;0;_"));
    }
    // readPhoneMask() without an argument looks in XDG_CONFIG_HOME; the variable is unset
    // afterwards so later tests see the usual environment.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCOMPARE(readPhoneMask(), QStringLiteral("0000;0;_"));
    qunsetenv("XDG_CONFIG_HOME");
}

QTEST_GUILESS_MAIN(PhoneMaskSettingTest)
#include "tst_PhoneMaskSetting.moc"
