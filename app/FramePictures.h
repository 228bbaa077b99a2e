#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures of the main window's frame, drawn by the program itself in the
// style of the navigator's glyphs (flat navy shapes, green and red accents)
// and of the splash (the blue face with the white handset). Each icon holds
// its pictures at one and two device pixels per point, so it is crisp on
// ordinary and on high-density screens.

// A toolbar button's icon, by the button's name ("BtnProperty", "BtnPlugins",
// "BtnOptions", "BtnHelp", "BtnAbout", "BtnMinim", "BtnClose"); a null icon
// for any other name.
QIcon toolBarIcon(const QString& buttonName);
// A tray menu item's icon, by the item's name ("Orvanta", "Options", "Help1",
// "Exit1").
QIcon trayMenuIcon(const QString& itemName);
// The program's icon: its windows and the tray.
QIcon programIcon();
// The maker's logo of the about box, `size` points square.
QPixmap makerLogo(int size);
