#pragma once

// Where the settings file lives: "parvello.ini" beside the executable when that file exists
// (a portable copy carries its settings along), else $XDG_CONFIG_HOME/parvello/parvello.ini,
// with ~/.config standing in for an unset or relative XDG_CONFIG_HOME.

#include "imaging/result.h"

#include <filesystem>
#include <string>

namespace parvello {

inline constexpr const char* SettingsFileName = "parvello.ini";

// What the choice depends on, gathered in one place so that tests can set it.
struct SettingsLocation {
    std::filesystem::path executable; // empty when unknown
    std::string xdgConfigHome;        // empty when unset
    std::string home;                 // empty when unknown
};

// The running program (/proc/self/exe) and its environment; the home folder falls back to the
// user's password entry when HOME is unset.
SettingsLocation currentSettingsLocation();

// Fails when there is neither a file beside the executable nor a folder to put one in.
Result<std::filesystem::path> settingsFilePath(const SettingsLocation& location);
Result<std::filesystem::path> settingsFilePath();

} // namespace parvello
