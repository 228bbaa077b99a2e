#pragma once

#include "FakeHelp.h"
#include "FakeMessages.h"
#include "ModalWatcher.h"
#include "OptionsEffects.h"
#include "SettingNames.h"
#include "SettingsStore.h"
#include "SortState.h"
#include "TdbTesmora.h"
#include "TestDatabase.h"

#include <QDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

// The effects of the options dialog, recorded in the order they happened.
class FakeOptionsEffects final : public OptionsEffects
{
public:
    void setLayoutStoreActive(bool active) override
    {
        layoutStoreActive = active;
        calls.append(QStringLiteral("layout %1").arg(active ? "on" : "off"));
    }
    void setTrayIconShown(bool shown) override
    {
        trayIconShown = shown;
        calls.append(QStringLiteral("tray %1").arg(shown ? "on" : "off"));
    }
    void setCallMask(const QString& mask) override
    {
        callMask = mask;
        calls.append(QStringLiteral("mask ") + mask);
    }
    QString programPath() const override { return program; }

    std::optional<bool> layoutStoreActive;
    std::optional<bool> trayIconShown;
    std::optional<QString> callMask;
    QString program = QStringLiteral("/opt/orvanta/Tesmora");
    QStringList calls;
};

// A real database file with the standard field types and masks, the data
// module opened on it, the settings in a temporary configuration folder, and
// every message and help request recorded.
struct DialogFixture
{
    DialogFixture()
        : settings(config.path())
    {
        module.connectTo(db.connectionString());
        module.openDatasets(SortState());
    }

    SettingsKey key() { return *settings.user().openKey(SettingNames::kSettingsKey, true); }
    bool hasValue(const QString& name) { return key().valueExists(name); }

    // Opens the dialog modally and hands it to `act` once it is up, and any
    // further modal window it opens to `nested`; each is closed afterwards
    // if it was left open. Returns exec()'s result.
    static int runModal(QDialog& dialog, const std::function<void()>& act,
                        const std::function<void(QWidget*)>& nested = {})
    {
        ModalWatcher watcher([&](QWidget* modal) {
            if (modal == &dialog)
                act();
            else if (nested)
                nested(modal);
        });
        return dialog.exec();
    }

    FakeMessages messages;
    FakeHelp help;
    TestDatabase db;
    QTemporaryDir config;
    SettingsStore settings;
    TdbTesmora module;
    FakeOptionsEffects effects;
};
