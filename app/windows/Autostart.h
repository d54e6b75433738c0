#pragma once

#include <QString>

namespace ravo {

// Starting the program in the tray at login, through an XDG autostart entry of the user
// ($XDG_CONFIG_HOME/autostart/org.ravo.TklRgb.desktop). Off unless the user turns it on.
namespace autostart {

// The environment variable the entry starts the program with: the window stays in the tray.
inline constexpr char kStartInTrayVariable[] = "RAVO_TKL_START_IN_TRAY";

QString EntryPath();

// True when the user's entry exists and is not switched off (Hidden=true, or
// X-GNOME-Autostart-enabled=false, as desktops switch entries off).
bool IsEnabled();

// Writes the entry for `executable` (whole, or nothing: the old one stays on failure) or
// removes it. False with the reason in `error`.
bool SetEnabled(bool enabled, const QString& executable, QString* error);

// The entry's text for `executable`.
QString EntryText(const QString& executable);

}  // namespace autostart
}  // namespace ravo
