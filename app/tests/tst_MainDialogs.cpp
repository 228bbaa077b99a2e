// The toolbar's "Custom field manager" and "Program options" on the real main
// window: each opens its dialog modally over the window, and what the dialog
// changes reaches the panes and the program at once.
#include "AppFixture.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DatasetModel.h"
#include "FakeHelp.h"
#include "FormStorage.h"
#include "MaskEdit.h"
#include "ModalWatcher.h"
#include "TfrmAddNew.h"
#include "TfrmOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Goes through the model's DisplayRole, so it returns the formatted text, e.g. "5550001111"
// becomes "(555) 000-1111" once the mask is set.
QString shownText(DBGrid* grid, int row, const QString& field)
{
    DatasetModel* model = grid->datasetModel();
    return model->data(model->index(row, model->columnOfField(field)), Qt::DisplayRole).toString();
}

// Linear scan that returns the first row whose value matches as text, or -1 when no row matches.
int rowOf(const Dataset& dataset, const QString& field, const QString& text)
{
    const int index = dataset.fieldIndex(field);
    for (int row = 0; row < dataset.recordCount(); ++row)
        if (dataset.value(row, index).toString() == text)
            return row;
    return -1;
}

} // namespace

class TestMainDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Destroying the fixture after each test keeps windows and data from carrying into the next
    // test.
    void cleanup() { m_app.reset(); }

    void toolbarOpensModalDialogs_data();
    void toolbarOpensModalDialogs();
    void renamedTypeReachesContactInfo();
    void chosenMaskReachesContactList();
    void layoutOptionReachesLayoutStore();

private:
    // Clicks a toolbar button and hands the dialog it opens to `act`.
    void withDialogOf(const QString& button, const std::function<void(QWidget*)>& act);

    std::unique_ptr<AppFixture> m_app;
    // Non-owning pointer into the fixture, valid only between init() and cleanup().
    TfrmTesmora* m_window = nullptr;
    qint64 m_anna = 0;
};

void TestMainDialogs::init()
{
    m_app = std::make_unique<AppFixture>();
    // One contact with one "Company" value, so row 0 of both the contact grid and the parameter
    // grid belongs to Anna.
    m_anna = m_app->db.addContact(QStringLiteral("Anna"), QStringLiteral("5550001111"));
    m_app->db.addValue(m_anna, QStringLiteral("Company"), QStringLiteral("Acme"));
    m_window = &m_app->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // No messages after startup, so later checks for an empty list catch only what the test itself
    // caused.
    QVERIFY(m_app->messages.texts().isEmpty());
}

void TestMainDialogs::withDialogOf(const QString& button, const std::function<void(QWidget*)>& act)
{
    bool acted = false;
    ModalWatcher watcher([&](QWidget* modal) {
        // Only the first modal widget reported is handed to `act`; any later one is ignored.
        if (acted)
            return;
        acted = true;
        act(modal);
    });
    auto* toolButton = m_window->findChild<QToolButton*>(button);
    QVERIFY(toolButton);
    QTest::mouseClick(toolButton, Qt::LeftButton);
    // Fails if the click opened no modal widget, since `act` would then never have run.
    QVERIFY(acted);
}

void TestMainDialogs::toolbarOpensModalDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("helpContext");
    // The expected F1 context numbers match those mapped to the field-type editor and options
    // pages in the help tests.
    QTest::newRow("Custom field manager") << "BtnProperty"
                                          << "Add new fields" << 135;
    QTest::newRow("Program options") << "BtnOptions"
                                     << "Program options" << 105;
}

void TestMainDialogs::toolbarOpensModalDialogs()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(int, helpContext);
    FakeHelp help;
    withDialogOf(button, [&](QWidget* dialog) {
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(dialog->parentWidget(), m_window);
        QVERIFY(dialog->isModal());
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // F1 is delivered to the active window, so activation is confirmed first to make the key
        // reach the dialog.
        QCOMPARE(QApplication::activeWindow(), dialog);
        QTest::keyClick(dialog, Qt::Key_F1);
    });
    // Exactly one request with the dialog's number passes; none or a repeat fails.
    QCOMPARE(help.requests, QList<int> { helpContext });
}

void TestMainDialogs::renamedTypeReachesContactInfo()
{
    QCOMPARE(shownText(m_window->dbgParams, 0, QStringLiteral("ParamDescr")), QStringLiteral("Company"));
    withDialogOf(QStringLiteral("BtnProperty"), [&](QWidget* modal) {
        auto* editor = qobject_cast<TfrmAddNew*>(modal);
        QVERIFY(editor);
        DBGrid* grid = editor->dbgAddNew;
        // The row is found by its stored description rather than assumed, since the editor's grid
        // need not list types in the main window's order.
        const int row
            = rowOf(m_app->module->taParams, QStringLiteral("ParamDescr"), QStringLiteral("Company"));
        const QRect cell = grid->dataCellRect(grid->dataColumnOfField(QStringLiteral("ParamDescr")), row);
        // dataCellRect is in grid coordinates, so the cell centre is mapped into the viewport that
        // takes the click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->viewport()->mapFrom(grid, cell.center()));
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(grid->isEditorOpen());
        // The later checks expect exactly "Employer", so the editor opened by F2 must not keep the
        // old text in front of the typed text.
        QTest::keyClicks(grid->editorWidget(), QStringLiteral("Employer"));
        QTest::mouseClick(editor->dbnAddNew->button(DBNavigator::Button::Post), Qt::LeftButton);
        // Seen in the main window while the editor is still open.
        QCOMPARE(shownText(m_window->dbgParams, 0, QStringLiteral("ParamDescr")), QStringLiteral("Employer"));
        QTest::mouseClick(editor->bbClose, Qt::LeftButton);
    });
    // Still shown after the editor closes, so the posted change stays in place.
    QCOMPARE(shownText(m_window->dbgParams, 0, QStringLiteral("ParamDescr")), QStringLiteral("Employer"));
    QVERIFY(m_app->messages.texts().isEmpty());
}

void TestMainDialogs::chosenMaskReachesContactList()
{
    QCOMPARE(shownText(m_window->dbgClients, 0, QStringLiteral("Phone")), QStringLiteral("5550001111"));
    withDialogOf(QStringLiteral("BtnOptions"), [&](QWidget* modal) {
        auto* options = qobject_cast<TfrmOptions*>(modal);
        QVERIFY(options);
        QComboBox* masks = options->lcbCallMask;
        masks->setFocus();
        QTest::keyClick(masks, Qt::Key_Home);
        // Home selects the first item, then Down steps until the label matches or the last item is
        // reached, so a missing label fails below instead of looping forever.
        while (masks->currentText() != QLatin1String("With area code")
               && masks->currentIndex() + 1 < masks->count())
            QTest::keyClick(masks, Qt::Key_Down);
        QCOMPARE(masks->currentText(), QStringLiteral("With area code"));
        QTest::mouseClick(options->bbOk, Qt::LeftButton);
    });
    QCOMPARE(m_window->sCallMask, QStringLiteral("(000) 000-0000;0;_"));
    // The existing row is reformatted as soon as OK is clicked, without reloading the list.
    QCOMPARE(shownText(m_window->dbgClients, 0, QStringLiteral("Phone")), QStringLiteral("(555) 000-1111"));
    // And the list takes numbers through it.
    DBGrid* grid = m_window->dbgClients;
    const QRect cell = grid->dataCellRect(grid->dataColumnOfField(QStringLiteral("Phone")), 0);
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, cell.center()));
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<MaskEdit*>(grid->editorWidget());
    QVERIFY(editor);
    // The Phone cell's in-place editor must be a MaskEdit carrying the mask just chosen.
    QCOMPARE(editor->editMask(), QStringLiteral("(000) 000-0000;0;_"));
    // The same mask is also saved under "CallMask" in the settings key.
    QCOMPARE(m_app->settingsKey().readString(QStringLiteral("CallMask")),
             QStringLiteral("(000) 000-0000;0;_"));
}

void TestMainDialogs::layoutOptionReachesLayoutStore()
{
    QVERIFY(!m_window->frPlaceCall().isActive());
    withDialogOf(QStringLiteral("BtnOptions"), [&](QWidget* modal) {
        auto* options = qobject_cast<TfrmOptions*>(modal);
        QVERIFY(options);
        // Clicked 8 pixels from the left edge, where the check indicator sits, so the click
        // toggles the box.
        QTest::mouseClick(options->chkMainLayout, Qt::LeftButton, {},
                          QPoint(8, options->chkMainLayout->height() / 2));
        // Apply takes effect with the dialog still open; the two rounds show each Apply follows
        // the box's current state.
        QTest::mouseClick(options->bbAply, Qt::LeftButton);
        QVERIFY(m_window->frPlaceCall().isActive());
        QTest::mouseClick(options->chkMainLayout, Qt::LeftButton, {},
                          QPoint(8, options->chkMainLayout->height() / 2));
        QTest::mouseClick(options->bbAply, Qt::LeftButton);
        QVERIFY(!m_window->frPlaceCall().isActive());
        // Cancel closes the dialog after both applies, ending the modal session that
        // withDialogOf's click started.
        QTest::mouseClick(options->bbCancel, Qt::LeftButton);
    });
}

QTEST_MAIN(TestMainDialogs)
#include "tst_MainDialogs.moc"
