#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "harness/desktop_session.h"
#include "x11/x11_display.h"

namespace tolva::x11 {

// One private Xvfb (no window manager unless asked) for all tests of a program, and connections
// to it. Tests skip only when Xvfb is not installed.
class PrivateDisplayTest : public ::testing::Test {
protected:
    static void startDesktop(const e2e::DesktopOptions& options) {
        std::string whyNot;
        session() = e2e::DesktopSession::start(options, &whyNot);
        skipReason() = whyNot;
    }
    static void SetUpTestSuite() {
        e2e::DesktopOptions options;
        options.windowManager = false;
        startDesktop(options);
    }
    static void TearDownTestSuite() { session().reset(); }

    void SetUp() override {
        if (!session()) {
            if (!e2e::programExists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed: " << skipReason();
            FAIL() << "the private desktop did not start: " << skipReason();
        }
        display_ = X11Display::open(session()->display());
        ASSERT_NE(display_, nullptr);
    }

    // Another client of the same server.
    std::unique_ptr<X11Display> connect() const { return X11Display::open(session()->display()); }

    static std::unique_ptr<e2e::DesktopSession>& session() {
        static std::unique_ptr<e2e::DesktopSession> instance;
        return instance;
    }
    static std::string& skipReason() {
        static std::string reason;
        return reason;
    }

    std::unique_ptr<X11Display> display_;
};

}  // namespace tolva::x11
