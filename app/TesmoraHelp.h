#pragma once

#include "Help.h"
#include "HelpWindow.h"

// The program's help: the help window "Orvanta Light v3.00" over the help
// pages built into the program. Every help request of the program (the Help
// button, the tray menu, F1 in the main window and in the dialogs) reaches it
// through the help seam; the context number picks the page. The program
// creates one for the whole run and installs it; it owns the help window it
// opens. UI thread only.
class TesmoraHelp final : public Help
{
public:
    TesmoraHelp();

    static const QString kTitle;
    // The program's pages and which context number opens which page.
    static HelpBook book();

    void show(int context) override;
    HelpViewer& viewer() { return m_viewer; }

private:
    HelpViewer m_viewer;
};
