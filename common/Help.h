#pragma once

// Opens the program's help window at a help context number (100 the start
// page, 110 the main window, 105 the options dialog, 135 the field-type
// editor, 160 the phone-mask editor, ...). The window itself lives with the
// program's frame; dialogs and panes reach it only through this seam, so they
// can be tested without it. UI thread only.
class Help
{
public:
    virtual ~Help() = default;

    // Shows the help, or brings the open help window forward.
    virtual void show(int context) = 0;
};

// The instance in force; until one is installed, a help that does nothing.
Help& help();
void setHelp(Help* instance);
