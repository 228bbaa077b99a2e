#pragma once

#include "VCardImport.h"

#include <QDialog>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The vCard plug-in's window: imports files into the contact book after
// showing what they give (how many contacts, the new field types, the first
// few contacts as they will appear), and exports all contacts or the picked
// ones. Owns its own connection to the database file for its lifetime; the
// file dialogs are Qt's own widgets (object names "dlgOpenVCard" and
// "dlgSaveVCard"), so they can be answered like any other window. UI thread.
class VCardWindow : public QDialog
{
    Q_OBJECT

public:
    // Throws vcard::Error when the database cannot be opened.
    explicit VCardWindow(const QString& databasePath, QWidget* parent = nullptr);
    ~VCardWindow() override;

private:
    void chooseFiles();
    void preparePlan(const QStringList& files);
    void showPlan();
    void commitPlan();
    void discardPlan();
    void exportContacts();
    void fillContactList();
    void setStatus(const QString& text, bool failure);
    bool tellProgress(qint64 done, qint64 total);

    std::unique_ptr<vcard::ContactBook> m_book;
    std::optional<vcard::ImportPlan> m_plan;
    QStringList m_planFiles;
    QCheckBox* m_keepOther = nullptr;
    QPushButton* m_import = nullptr;
    QLabel* m_summary = nullptr;
    QTableWidget* m_preview = nullptr;
    QPushButton* m_commit = nullptr;
    QPushButton* m_discard = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_picked = nullptr;
    QListWidget* m_contacts = nullptr;
    QComboBox* m_version = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_status = nullptr;
    class QProgressDialog* m_progress = nullptr;
};
