#include "WidgetMessages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

const QString kAppTitle = QStringLiteral("Orvanta Light");

// Room a title bar takes besides its text: the window icon, the minimise,
// maximise and close buttons and the padding between them.
constexpr int kTitleBarAllowance = 160;

bool isSplash(const QWidget* window)
{
    return window->windowType() == Qt::SplashScreen;
}

// A splash stays on top of everything while the program starts; a message
// shown meanwhile would open underneath it and the program would look hung.
// The splash is only a picture, so it goes for good.
void takeDownSplash()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isSplash(window))
            window->hide();
    }
}

bool anotherWindowStaysOnTop(const QWidget* box)
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != box && window->isVisible() && !isSplash(window)
            && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    }
    return false;
}

QWidget* dialogParent()
{
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible() || isSplash(active))
        return nullptr;
    return active;
}

// QMessageBox sizes itself to its text and buttons alone, which can leave a
// short message with a box so narrow that the frame cuts its title; a spacer
// across the layout gives it the width the title needs.
void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(WidgetMessages::widthForTitle(box.windowTitle()), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    takeDownSplash();
    QMessageBox box(icon, title, text, buttons, dialogParent());
    box.setObjectName(QStringLiteral("messageBox"));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (anotherWindowStaysOnTop(&box))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    fitTitle(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

int WidgetMessages::widthForTitle(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarAllowance;
}

void WidgetMessages::showMessage(const QString& text)
{
    showBox(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok);
}

void WidgetMessages::showTyped(Kind kind, const QString& text)
{
    switch (kind) {
    case Kind::Information:
        showBox(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok);
        break;
    case Kind::Warning:
        showBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
        break;
    case Kind::Error:
        showBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok);
        break;
    case Kind::Confirmation:
        showBox(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Ok);
        break;
    }
}

bool WidgetMessages::confirm(const QString& text)
{
    return showBox(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No)
        == QMessageBox::Yes;
}

void WidgetMessages::showError(const QString& text)
{
    showBox(QMessageBox::Critical, kAppTitle, text, QMessageBox::Ok);
}

void WidgetMessages::beep()
{
    QApplication::beep();
}
