#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Value types of the application's view of the engine. All compare member
// by member.
namespace tolva {

struct Span {
    std::ptrdiff_t start = 0;
    std::ptrdiff_t end = 0;
    bool operator==(const Span&) const = default;
};

struct Analysis {
    double coverage = 0.0;
    std::ptrdiff_t syllables = 0;
    double probability = 0.0;
    std::vector<Span> runs;  // always empty when produced by Engine::analyze
    bool operator==(const Analysis&) const = default;
};

struct Replacement {
    std::ptrdiff_t deleteCount = 0;  // Unicode scalar values to delete before the caret
    std::string insert;
    std::string original;
    bool operator==(const Replacement&) const = default;
};

struct InputResult {
    bool swallow = false;
    std::optional<Replacement> replacement;
    bool operator==(const InputResult&) const = default;
};

struct ConvertSettings {
    bool autoConvert = true;
    double pauseSeconds = 0.0;
    bool acceptsInput = true;
    bool operator==(const ConvertSettings&) const = default;
};

// What happened at the keyboard. The alternatives are in the order of their
// C interface kind codes 0-6.
struct Input {
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };
    struct Space {
        bool operator==(const Space&) const = default;
    };
    struct Backspace {
        bool operator==(const Backspace&) const = default;
    };
    struct Undo {
        bool operator==(const Undo&) const = default;
    };
    struct ManualConvert {
        bool operator==(const ManualConvert&) const = default;
    };
    struct Boundary {
        bool operator==(const Boundary&) const = default;
    };
    struct Tick {
        bool operator==(const Tick&) const = default;
    };

    std::variant<Text, Space, Backspace, Undo, ManualConvert, Boundary, Tick> kind;

    static Input text(std::string s) { return Input{Text{std::move(s)}}; }
    static Input space() { return Input{Space{}}; }
    static Input backspace() { return Input{Backspace{}}; }
    static Input undo() { return Input{Undo{}}; }
    static Input manualConvert() { return Input{ManualConvert{}}; }
    static Input boundary() { return Input{Boundary{}}; }
    static Input tick() { return Input{Tick{}}; }

    // The C interface kind code, 0-6.
    std::uint32_t code() const { return static_cast<std::uint32_t>(kind.index()); }
    bool operator==(const Input&) const = default;
};

}  // namespace tolva
