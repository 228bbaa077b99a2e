#pragma once

#include "PickList.h"
#include "ReportRunner.h"

#include <QDialog>
#include <memory>

class HelpViewer;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class WizardData;

// The plug-in's window "Report/Export Data Wizard": three steps that pick the
// contacts (page tabMain), pick and order the field types (tabFinish), fill
// the work tables with the picks, and then run the report or write the CSV
// file (tabEnd). Each list line carries its contact's or field type's key,
// so the work tables receive exactly the picked rows. Closing the window, on
// any page, empties the work tables.
// The window does not own the connection: `data` must outlive it. It owns
// the report runner it makes on the first preview or print. UI thread only.
class TfrmWizard : public QDialog
{
    Q_OBJECT

public:
    // Reads nothing yet: the lists are filled when the window is first shown.
    TfrmWizard(WizardData& data, const QString& phoneMask, QWidget* parent = nullptr);
    ~TfrmWizard() override;

    // Makes the runner behind "Pre&view" and "&Print"; without one the two
    // buttons do nothing.
    void setReportRunnerFactory(ReportRunnerFactory factory) { m_reportFactory = std::move(factory); }
    const QString& phoneMask() const { return m_phoneMask; }
    HelpViewer* helpViewer() const { return m_helpViewer; }

protected:
    void showEvent(QShowEvent* event) override;

public Q_SLOTS:
    // Every way of closing comes here: Cancel, Esc, "&Close", the close box.
    void done(int result) override;

private:
    // One pair of list boxes with its move buttons.
    struct PickPage
    {
        QButtonGroup* listType = nullptr;
        QListView* full = nullptr;
        QListView* selected = nullptr;
        PickListModel* fullModel = nullptr;
        PickListModel* selectedModel = nullptr;
        QPushButton* addAll = nullptr;
        QPushButton* add = nullptr;
        QPushButton* del = nullptr;
        QPushButton* delAll = nullptr;
    };

    QWidget* buildMainPage();
    QWidget* buildFinishPage();
    QWidget* buildEndPage();
    QWidget* buildPickArea(PickPage& page, QWidget* parent, const QString& fullCaption,
                           const QString& selectedCaption, const QString& fullObject,
                           const QString& selectedObject, const QStringList& objectNames,
                           const QStringList& hints, QWidget* extra);
    void buildButtons();
    void connectPickPage(PickPage& page, bool fieldPage);

    void fillLists();
    int currentPage() const;
    bool picksSelected(const PickPage& page) const;

    // Handlers.
    void listTypeClick(PickPage& page);
    void moveSelected(PickPage& page, bool toSelected);
    void moveAll(PickPage& page, bool toSelected);
    void updateMoveButtons(PickPage& page);
    void lbSelectedProClick();
    void btUpProClick();
    void btDownProClick();
    void rgModeTypeClick();
    void btNextClick();
    void btBackClick();
    void btHelpClick();
    void btPreviewClick();
    void btPrintClick();
    void cbeFileButtonClick();
    void btSaveClick();

    void fillWorkTables();
    void exportTo(const QString& fileName);
    ReportRunner* reportRunner();
    void closeDown();
    template<typename Handler> void guarded(Handler&& handler);

    WizardData& m_data;
    const QString m_phoneMask;
    ReportRunnerFactory m_reportFactory;
    std::unique_ptr<ReportRunner> m_reportRunner;
    PickTable m_clientEntries;
    PickTable m_fieldEntries;
    bool m_listsFilled = false;
    bool m_closedDown = false;
    bool m_moving = false;

    QStackedWidget* pgcWizard = nullptr;
    QPushButton* btHelp = nullptr;
    QPushButton* btBack = nullptr;
    QPushButton* btNext = nullptr;
    QPushButton* btCancel = nullptr;
    PickPage m_clients;
    PickPage m_fields;
    QPushButton* btUpPro = nullptr;
    QPushButton* btDownPro = nullptr;
    QButtonGroup* rgModeType = nullptr;
    QLabel* laTitle = nullptr;
    QLineEdit* edReportTitle = nullptr;
    QPushButton* btPreview = nullptr;
    QPushButton* btPrint = nullptr;
    QLabel* laFile = nullptr;
    QLineEdit* cbeFile = nullptr;
    QPushButton* btSave = nullptr;
    QCheckBox* chkSpreadsheet = nullptr;
    // The help window "Report/Export Wizard v1.02"; closed with the wizard.
    HelpViewer* m_helpViewer = nullptr;
};
