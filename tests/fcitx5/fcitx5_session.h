#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/desktop_session.h"

namespace tolva::fcitx5_e2e {

// The clients a test types into: the shared harness's GTK3 text view, Qt6 plain-text edit and
// xterm, and this folder's one-line fields, which can be password fields.
enum class FieldKind { gtkView, qtView, xterm, gtkPassword, qtPassword };

// A private desktop (the shared e2e harness: Xvfb, openbox, a private session bus, private HOME and
// XDG folders) with fcitx5 running headless, the module loaded from the build tree, and the input
// method group "keyboard-us, chewing". Clients started through it talk to fcitx5.
class Fcitx5Session {
public:
    // `settingsJson` is written to the settings file before fcitx5 starts. Nothing, and `whyNot`
    // set, when the desktop or fcitx5 does not come up.
    static std::unique_ptr<Fcitx5Session> start(const std::string& settingsJson, std::string* whyNot);
    ~Fcitx5Session();
    Fcitx5Session(const Fcitx5Session&) = delete;
    Fcitx5Session& operator=(const Fcitx5Session&) = delete;

    e2e::DesktopSession& desktop() { return *desktop_; }

    // Starts the client, activates its window and waits until the module reports its field focused.
    std::optional<e2e::Client> startField(FieldKind kind, const std::string& name);
    // Activates the client's window again and waits for the module to watch it.
    bool focus(const e2e::Client& client, FieldKind kind);

    // fcitx5 answers on the session bus.
    bool answersOnTheBus() const;
    // The input method of the focused field, as fcitx5 answers on the bus; empty on failure.
    std::string currentInputMethod() const;
    // The lines of the event log the module writes.
    std::vector<std::string> logLines() const;
    std::string log() const;

    // The program name fcitx5 reports for the client.
    static std::string programOf(FieldKind kind);

private:
    Fcitx5Session() = default;
    std::map<std::string, std::string> clientEnvironment() const;

    std::unique_ptr<e2e::DesktopSession> desktop_;
    e2e::ChildProcess fcitx5_;
    std::string tmp_;
};

}  // namespace tolva::fcitx5_e2e
