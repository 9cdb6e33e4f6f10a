#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "util/latin_account.h"

// The keystroke-buffer state machine: what was typed since the last
// boundary, when to convert it, and the undo record.
//
// Every edit it hands out deletes only text it saw typed since the last
// boundary: a conversion deletes the buffer, an undo deletes the conversion's
// text and the spaces typed after it. A boundary (the caret may have moved)
// therefore ends the undo record as well as the buffer.
namespace tolva::engine {

struct Input {
    enum class Kind : std::uint32_t { text = 0, space, backspace, undo, manualConvert, boundary, tick };
    Kind kind = Kind::tick;
    std::string text;  // only for Kind::text
};

struct ConvertSettings {
    bool autoConvert = true;
    double pauseSeconds = 0.0;
    bool acceptsInput = true;
};

struct Replacement {
    std::string insert;
    std::string original;
    std::size_t deleteCount = 0;  // Unicode scalar values
    bool operator==(const Replacement&) const = default;
};

struct InputResult {
    bool swallow = false;
    std::optional<Replacement> replacement;
    bool operator==(const InputResult&) const = default;
};

// What a commit asks for the buffer: the engine's replacement(); tests put a
// stand-in here.
using ReplacementPlanner = std::function<std::optional<std::string>(std::string_view buffer)>;

class InputSession {
public:
    InputResult handle(const Input& input, const ConvertSettings& settings, const Engine& engine, double now);
    InputResult handle(const Input& input, const ConvertSettings& settings, const ReplacementPlanner& plan, double now);
    const std::string& buffer() const { return buffer_; }
    bool can_undo() const { return can_undo_; }

private:
    void append(std::string_view text);
    InputResult commit(bool swallow, const ReplacementPlanner& plan);
    void forget_undo();  // `last` and `can_undo` are cleared together

    std::string buffer_;
    std::optional<Replacement> last_;
    double last_input_at_ = 0.0;
    std::size_t max_chars_ = 180;
    bool can_undo_ = false;
    // Spaces that reached the application after the conversion in `last_`;
    // its undo deletes them with the conversion and types them again.
    std::size_t spaces_after_last_ = 0;
};

// A buffer that looks like a Latin account name (never converted on a pause); the monitor's
// log uses the same rule.
using util::looks_like_latin_account;

}  // namespace tolva::engine
