#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

// A set of help pages and the window title they are shown under. The pages
// live in one folder (normally a resource folder such as ":/tesmorahelp");
// `pages` maps a help context number to a page file in it, and any number not
// listed opens `startPage`.
struct HelpBook
{
    QString title;
    QString folder;
    QString startPage;
    QHash<int, QString> pages;

    // The address of the page for a context number.
    QUrl pageFor(int context) const;
};

// The help window: a browser over a book's pages with Back, Forward and
// Contents. It owns its widgets; whoever creates it owns it. UI thread only.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(const HelpBook& book, QWidget* parent = nullptr);

    // Shows a page of the book.
    void showPage(const QUrl& page);
    QUrl currentPage() const;
    QTextBrowser* browser() const { return m_browser; }

private:
    void updateButtons();

    QUrl m_home;
    QTextBrowser* m_browser = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QToolButton* m_contents = nullptr;
};

// Keeps at most one help window of a book. The first request opens it; a
// later one shows the asked page in the open window and brings it forward,
// un-minimised; once the user has closed it, the next request opens a new
// one. The viewer owns the window it opened and closes it when it goes, so a
// plug-in that is unloaded leaves no window behind. UI thread only.
class HelpViewer : public QObject
{
    Q_OBJECT

public:
    explicit HelpViewer(HelpBook book, QObject* parent = nullptr);
    ~HelpViewer() override;
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    void show(int context);
    // The open help window; nullptr when there is none.
    HelpWindow* window() const { return m_window; }
    const HelpBook& book() const { return m_book; }

private:
    void keepUsableBesideModalDialog();

    HelpBook m_book;
    QPointer<HelpWindow> m_window;
};
