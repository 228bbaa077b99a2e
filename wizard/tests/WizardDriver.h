/*
 * Opens a TfrmWizard over a WizardData built from a test database's path, shows it and makes it
 * the active window. It then drives the wizard through real mouse and key events, so the wizard's
 * own signal handling runs. Controls are found by object name under the wizard, and radio items by
 * their visible text. The FakePrompts member is declared first, so it is built before the wizard
 * and destroyed after it, and the prompt hooks stay registered for the wizard's whole life.
 */
#pragma once

#include "FakePrompts.h"
#include "TestDatabase.h"
#include "TfrmWizard.h"
#include "WizardData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>

// A wizard on a test database, shown, with the means to act on it as a user
// does: click buttons and radio items, pick list lines with the mouse, type.
class WizardDriver
{
public:
    explicit WizardDriver(TestDatabase& db, const QString& phoneMask = QStringLiteral("000-000-0000;0;_"))
        : data(std::make_unique<WizardData>(db.path()))
        , wizard(std::make_unique<TfrmWizard>(*data, phoneMask))
    {
        wizard->show();
        QApplication::setActiveWindow(wizard.get());
    }

    template<typename T = QWidget> T* find(const QString& name) const
    {
        // A missing name gets a warning naming it and a null result; the helpers below use the
        // result without checking it.
        T* widget = wizard->findChild<T*>(name);
        if (!widget)
            qWarning("no control %s", qPrintable(name));
        return widget;
    }

    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QListView* list(const QString& name) const { return find<QListView>(name); }

    void click(const QString& name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    void choose(const QString& itemText) const
    {
        for (QRadioButton* radio : wizard->findChildren<QRadioButton*>()) {
            if (radio->text() == itemText) {
                // Clicks at x 8, mid-height, a point that stays inside the button even when its
                // label is short.
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
                return;
            }
        }
        qWarning("no radio item %s", qPrintable(itemText));
    }

    QString page() const
    {
        return find<QStackedWidget>(QStringLiteral("pgcWizard"))->currentWidget()->objectName();
    }

    QStringList lines(const QString& listName) const
    {
        const QAbstractItemModel* model = list(listName)->model();
        QStringList result;
        for (int row = 0; row < model->rowCount(); ++row)
            result.append(model->index(row, 0).data().toString());
        return result;
    }

    // Clicks the lines with these texts, the first plainly and the others with
    // Ctrl held, as a user picks several lines.
    void pick(const QString& listName, const QStringList& texts) const
    {
        QListView* view = list(listName);
        bool first = true;
        for (const QString& text : texts) {
            // Reads the model again for each text. With duplicate texts, indexOf finds the first
            // match.
            const int row = int(lines(listName).indexOf(text));
            if (row < 0) {
                qWarning("no line %s in %s", qPrintable(text), qPrintable(listName));
                continue;
            }
            const QModelIndex index = view->model()->index(row, 0);
            // Scrolls first, because the click lands on visualRect's centre and a row outside the
            // viewport has no point there to click.
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton,
                              first ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                              view->visualRect(index).center());
            first = false;
        }
    }

    void type(const QString& editName, const QString& text) const
    {
        auto* edit = find<QLineEdit>(editName);
        edit->setFocus();
        // Selecting all and then pressing Delete empties the edit, so the typed text replaces
        // earlier content instead of adding to it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    bool enabled(const QString& name) const { return find(name)->isEnabled(); }

    FakePrompts prompts;
    std::unique_ptr<WizardData> data;
    std::unique_ptr<TfrmWizard> wizard;
};
