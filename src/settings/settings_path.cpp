/*
 * Works out which settings file to use, without creating or opening it. One step gathers the
 * executable's path and the environment into a SettingsLocation, and the other turns such a
 * location into a path, so the choice itself depends only on its argument and on the disk. The
 * call without arguments chains the two.
 */
#include "settings/settings_path.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace parvello {

namespace fs = std::filesystem;

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeFromPasswordEntry() {
    // sysconf gives -1 when the system states no limit, hence the fixed size in that case.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    // pw_dir points into the local buffer, so the text is copied into the returned string before
    // the buffer goes.
    return found->pw_dir;
}

} // namespace

SettingsLocation currentSettingsLocation() {
    SettingsLocation location;
    std::error_code ec;
    location.executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        location.executable.clear();
    location.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    location.home = environmentValue("HOME");
    if (location.home.empty())
        location.home = homeFromPasswordEntry();
    return location;
}

Result<fs::path> settingsFilePath(const SettingsLocation& location) {
    if (!location.executable.empty()) {
        const fs::path beside = location.executable.parent_path() / SettingsFileName;
        std::error_code ec;
        if (fs::is_regular_file(beside, ec))
            return beside;
    }
    // The base directory specification says relative paths are to be ignored.
    fs::path configHome = location.xdgConfigHome;
    // With XDG_CONFIG_HOME "conf" and HOME "/home/u", the result is
    // /home/u/.config/parvello/parvello.ini.
    if (configHome.empty() || configHome.is_relative()) {
        const fs::path home = location.home;
        if (home.empty() || home.is_relative())
            return Error{
                "No folder for the settings file: neither XDG_CONFIG_HOME nor HOME is set"};
        configHome = home / ".config";
    }
    return configHome / "parvello" / SettingsFileName;
}

Result<fs::path> settingsFilePath() {
    return settingsFilePath(currentSettingsLocation());
}

} // namespace parvello
