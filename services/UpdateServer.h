#pragma once

// Where the update check asks: the server's base address, from $RAVO_TKL_UPDATE_URL, else the
// member "UpdateServer" of the user's settings file, else the maker's server. Only HTTPS
// addresses are accepted.

#include <QString>

#include <string>

namespace ravo {

inline constexpr char kDefaultUpdateServer[] = "https://update.ravox.com/api/";
// The program's own new versions are published here; its row in the list points at it.
inline constexpr char kReleasePageUrl[] = "https://github.com/ravox/ravo-tkl-rgb/releases";
inline constexpr char kUpdateUrlVariable[] = "RAVO_TKL_UPDATE_URL";
inline constexpr char kUpdateServerSettingsKey[] = "UpdateServer";

// $XDG_CONFIG_HOME (or ~/.config) + "/RAVO TKL RGB/settings.ini" (the settings window's file).
QString UserSettingsFile();

struct UpdateServerAddress {
    std::string base;   // ends with "/"; empty when refused
    std::string error;  // why the configured address was refused
};

// The configured base address, checked: an address that is not https:// is refused with a
// message rather than used.
UpdateServerAddress ConfiguredUpdateServer();

// The same check for one address (empty text: the default).
UpdateServerAddress CheckUpdateServerAddress(const std::string& address);

}  // namespace ravo
