#pragma once

// Keeps a window's placement and a few control values in the settings file, in a section
// named after the window. They are put back every time the window is shown. The placement is
// written when the program ends, but only in a run in which the window was shown at all: a run
// that stayed in the notification area has nothing of its own to keep. A changed value is also
// written soon after it changes (changed(), then storeChanged()), since it may change while the
// window is hidden (a capture remembers its area) and showing the window would otherwise bring
// back the older one; showing writes what is still waiting first, and so does hiding.

#include "settings/ini_file.h"

#include <QString>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace parvello {

class WindowStorage {
public:
    struct Value {
        std::string key;
        std::function<int()> get;
        std::function<void(int)> set;
    };

    WindowStorage(IniFile& file, std::string section, QWidget* window);

    void addValue(Value value) { m_values.push_back(std::move(value)); }

    // Called just before the window appears.
    void restore();
    // Writes the placement and the values if the window was ever shown; stops at the first
    // write that fails.
    Status save();
    // Notes that a value, named by its key, has changed; storeChanged() writes it. Every write
    // replaces the whole file, so a value changing many times a second is written once.
    void changed(const std::string& key);
    Status storeChanged();

    bool wasShown() const { return m_shown; }

private:
    IniFile& m_file;
    std::string m_section;
    QWidget* m_window;
    std::vector<Value> m_values;
    std::set<std::string> m_changed;
    bool m_shown = false;
};

} // namespace parvello
