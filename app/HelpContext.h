#pragma once

// The help context numbers of the program's windows. A help request carries
// one; the help window opens the page written for it.
namespace HelpContext {

inline constexpr int kContents = 100; // the Help button and the tray menu's "Help"
inline constexpr int kOptions = 105; // the options dialog
inline constexpr int kMainWindow = 110; // the main window outside its panes
inline constexpr int kAbout = 125; // the about boxes (F1 does nothing there)
inline constexpr int kContactList = 130; // the contacts pane
inline constexpr int kFieldTypes = 135; // the field-type editor
inline constexpr int kContactInfo = 140; // the contact info pane
inline constexpr int kCallHistory = 145; // the call history pane
inline constexpr int kPhoneMasks = 160; // the phone-mask editor

} // namespace HelpContext
