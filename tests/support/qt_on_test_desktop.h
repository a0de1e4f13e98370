#pragma once

// One test desktop and one Qt application on it for a whole test program: register it with
// ::testing::AddGlobalTestEnvironment. Programs on an accessible desktop also get its session
// bus, where the accessibility bus is found.

#include "support/test_desktop.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace parvello::test {

class QtOnTestDesktop : public ::testing::Environment {
public:
    explicit QtOnTestDesktop(TestDesktop::Options options) : m_options(options) {}

    void SetUp() override {
        desktop = std::make_unique<TestDesktop>(m_options);
        setenv("DISPLAY", desktop->display().c_str(), 1);
        if (!desktop->sessionBus().empty())
            setenv("DBUS_SESSION_BUS_ADDRESS", desktop->sessionBus().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_SESSION_TYPE", "x11", 1);
        application = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override {
        application.reset();
        desktop.reset();
    }

    static inline std::unique_ptr<TestDesktop> desktop;
    static inline std::unique_ptr<QApplication> application;

private:
    TestDesktop::Options m_options;
    int m_argc = 1;
    char m_name[16] = "desktop_test";
    char* m_argv[2] = {m_name, nullptr};
};

} // namespace parvello::test
