#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/simulate_script.h"
#include "platform/input_method_control.h"
#include "sim/sim_desktop.h"
#include "sim/sim_input_source_methods.h"
#include "sim/sim_input_sources.h"

namespace tolva::cli {

// The statements of `tolva simulate` about input sources: the enabled sources,
// how the focused process answers a request to select one, and printing which
// source got selected and how.
class InputSourceLines {
public:
    // What a statement did: whether it was one of these at all, what it printed
    // (whole lines) and, when it failed, why.
    struct Result {
        bool handled = false;
        std::string output;
        std::optional<std::string> error;
    };

    // `desktop` must outlive this.
    explicit InputSourceLines(sim::SimDesktop& desktop)
        : sources_(desktop), methods_(sources_, desktop.inputSource()), desktop_(desktop) {}

    // These sources as the input methods a monitor switches among; this object must outlive every
    // monitor given them.
    platform::InputMethodControl& methods() { return methods_; }

    Result run(const ScriptStatement& statement);

    sim::SimInputSources& sources() { return sources_; }

    // The statements, for the command's help text.
    static std::string_view help();

private:
    Result defineSource(const ScriptStatement& statement);
    Result focused(const ScriptStatement& statement);
    Result print(const ScriptStatement& statement);

    sim::SimInputSources sources_;
    sim::SimInputSourceMethods methods_;
    sim::SimDesktop& desktop_;
};

}  // namespace tolva::cli
