#include "HelpWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

QUrl HelpBook::pageFor(int context) const
{
    const QString page = pages.value(context, startPage);
    QString base = folder;
    if (base.startsWith(QLatin1Char(':')))
        base = QStringLiteral("qrc") + base;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + page);
}

namespace {

QToolButton* makeButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

HelpWindow::HelpWindow(const HelpBook& book, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_home(book.pageFor(-1))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(book.title);
    // A help window never keeps the program running, and closing it never
    // ends a program whose main window waits hidden in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_back = makeButton(this, "btBack", tr("Back"), QStyle::SP_ArrowBack);
    m_forward = makeButton(this, "btForward", tr("Forward"), QStyle::SP_ArrowForward);
    m_contents = makeButton(this, "btContents", tr("Contents"), QStyle::SP_DirHomeIcon);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("Browser"));
    m_browser->setOpenExternalLinks(true);
    // Every help page, the program's and the plug-ins', shares this look;
    // the pages carry only their text.
    m_browser->document()->setDefaultStyleSheet(
        QStringLiteral("body { font-family: sans-serif; font-size: 10pt; }\n"
                       "h1 { color: #800000; font-size: 16pt; }\n"
                       "h2 { color: #1f4e8c; font-size: 12pt; }\n"
                       "td, th { padding: 2px 6px; }\n"
                       "th { background: #dbeaf5; text-align: left; }\n"
                       ".nav { background: #e8f2fb; }\n"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(m_contents);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_contents, &QToolButton::clicked, this, [this] { showPage(m_home); });
    connect(m_browser, &QTextBrowser::historyChanged, this, &HelpWindow::updateButtons);
    updateButtons();
    resize(640, 560);
}

void HelpWindow::showPage(const QUrl& page)
{
    if (m_browser->source() != page)
        m_browser->setSource(page);
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}

void HelpWindow::updateButtons()
{
    m_back->setEnabled(m_browser->isBackwardAvailable());
    m_forward->setEnabled(m_browser->isForwardAvailable());
}

HelpViewer::HelpViewer(HelpBook book, QObject* parent)
    : QObject(parent)
    , m_book(std::move(book))
{ }

HelpViewer::~HelpViewer()
{
    delete m_window.data();
}

void HelpViewer::show(int context)
{
    const bool opening = m_window.isNull();
    if (opening) {
        m_window = new HelpWindow(m_book);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    }
    m_window->showPage(m_book.pageFor(context));
    keepUsableBesideModalDialog();
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Help asked for from a modal dialog would otherwise be blocked by that
// dialog: readable but not scrollable, its links dead. Made a transient of
// the dialog, it takes input and stays above it; when the dialog goes, the
// window simply stands on its own again.
void HelpViewer::keepUsableBesideModalDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_window)
        return;
    m_window->winId();
    modal->winId();
    if (QWindow* handle = m_window->windowHandle())
        handle->setTransientParent(modal->windowHandle());
}
