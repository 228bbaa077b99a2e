#pragma once

#include <QString>

// What the options dialog changes in the running program when it applies:
// the main window implements it, tests give a recording fake. The dialog
// holds a reference; the implementation outlives the dialog. UI thread only.
class OptionsEffects
{
public:
    virtual ~OptionsEffects() = default;

    // The layout store of the main window saves at the next closing only
    // while it is active.
    virtual void setLayoutStoreActive(bool active) = 0;
    // Shows or hides the tray icon; hiding it also brings back the
    // program's taskbar entry, the only way left to reach the window.
    virtual void setTrayIconShown(bool shown) = 0;
    // The phone mask of the contact list (sCallMask and the Phone field),
    // shown and used for input at once.
    virtual void setCallMask(const QString& mask) = 0;
    // The program file's full path (sExeName), for the start-up entry.
    virtual QString programPath() const = 0;
};
