#pragma once

#include <QDialog>
#include <QString>

class OptionsEffects;
class PluginsPage;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class SettingsStore;
class TdbTesmora;

// "Program options": the phone mask, layout saving, tray icon and start at
// log-on (page Main), the modem's port and dial method (page Dialing) and the
// plug-ins (page Plugins), chosen from a tree. Changes are collected and
// written on Apply (or OK while Apply is enabled), which also puts them into
// effect in the running program through OptionsEffects. The mask list shows
// the rows of the data module's phone masks as they change, so a mask added
// with "..." is offered at once.
//
// exec() reads the settings before the window appears (writing the
// first-showing defaults when "MainLayout" has never been written); when
// that fails the error is shown and the dialog does not open. Created per
// opening, shown modally; holds references to the data module, the settings
// store and the effects, which outlive it. UI thread only.
class TfrmOptions : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 105;

    TfrmOptions(TdbTesmora& db, SettingsStore& settings, OptionsEffects& effects, const QString& pluginFolder,
                QWidget* parent = nullptr);

    int exec() override;

    QTreeWidget* treeControl = nullptr;
    QStackedWidget* pgOptions = nullptr;
    QWidget* tabMain = nullptr;
    QWidget* tabDialing = nullptr;
    QWidget* tabPlugins = nullptr;
    QPushButton* bbOk = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbAply = nullptr;

    QLabel* Label1 = nullptr;
    QComboBox* lcbCallMask = nullptr;
    QPushButton* btAddMask = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkScreenLayout = nullptr;
    QCheckBox* chkMainLayout = nullptr;
    QCheckBox* chkSystemTray = nullptr;
    QCheckBox* chkStartUp = nullptr;

    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmbPort = nullptr;
    QGroupBox* rgbTone = nullptr;
    QRadioButton* rbPulse = nullptr;
    QRadioButton* rbTone = nullptr;
    PluginsPage* plugins = nullptr;

private:
    void buildTree();
    QWidget* buildMainPage();
    QWidget* buildDialingPage();
    void FormShow();
    void writeFirstShowingDefaults();
    void bbAplyClick();
    void bbOkClick();
    void btAddMaskClick();
    void FormHelp();
    void treeControlChange();
    void lcbCallMaskChange();
    void chkScreenLayoutChange();
    void markChanged(bool& mark);
    void enableApply();
    // Fills the mask list from the masks dataset, keeping the chosen value.
    void listMasks();
    void showMaskValue();
    int dialModeIndex() const;
    void setDialModeIndex(int index);
    bool anyMarkSet() const;

    TdbTesmora& m_db;
    SettingsStore& m_settings;
    OptionsEffects& m_effects;
    QButtonGroup* m_toneGroup = nullptr;

    // The value of the mask list: the Value of the chosen row, or a stored
    // mask that no row holds (the list then shows nothing).
    QString m_maskValue;
    bool m_listingMasks = false;

    bool MaskChanged = false;
    bool ScreenLayoutChanged = false;
    bool MainLayoutChanged = false;
    bool TrayChanged = false;
    bool StartUpChanged = false;
};
