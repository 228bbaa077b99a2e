// The tray icon of the main window.
#include "TfrmTesmora.h"

void TfrmTesmora::setTrayIconShown(bool shown)
{
    // Only the state is kept here; the tray icon itself, its menu and the
    // taskbar entry belong to the window's frame.
    m_trayIconShown = shown;
}
