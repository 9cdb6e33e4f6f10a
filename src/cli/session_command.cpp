// `tolva session`: replays a typing scenario through one input session.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/command_registry.h"
#include "cli/engine_loading.h"
#include "cli/text_lines.h"
#include "facade/engine.h"
#include "facade/input_session.h"

namespace tolva::cli {
namespace {

// Besides being the help text, this is the description of the script language and the output
// format, so it has to change together with run_line, feed and quoted.
constexpr std::string_view kHelp = R"(usage: tolva session [--state] [FILE]

Replays a typing scenario through one input session and prints the result of
every input. The script is read from FILE, or from standard input when FILE is
absent or "-". The clock and the settings are never taken from the system:
the script states them.

Script: one statement per line; a carriage return before the line feed is
dropped. Blank lines and lines starting with "#" are ignored. A statement is a
word, then (for some) one space and an argument; leading blanks are allowed.

Clock and settings (they apply to the inputs that follow; no output):
  at SECONDS      set the clock: the following inputs happen at SECONDS
                  (a decimal number; the clock starts at 0)
  wait SECONDS    move the clock forward by SECONDS (not negative)
  auto on|off     autoConvert: a double space converts (default on)
  pause SECONDS   pauseSeconds: idle time after which a tick converts;
                  0 or less switches the pause trigger off (default 0)
  accepts on|off  acceptsInput: off keeps the session inert and makes every
                  input empty the buffer and forget the undo record (default on)

Inputs (each prints one result line):
  text STRING     typed characters: everything after "text " to the end of
                  the line, verbatim (spaces included; may be empty)
  space           the space bar
  backspace       delete-backward
  undo            the undo command
  convert         the convert-now command
  boundary        the caret moved or the focus changed
  tick            the periodic timer (the pause trigger)
  type STRING     types STRING one key at a time, all at the same time: a
                  space input for each space, a text input for every other
                  character; one result line per key

Result lines:
  LINE KIND pass|swallow [delete=N insert="TEXT" original="TEXT"]
LINE is the script line number, KIND the input (text, space, backspace, undo,
convert, boundary, tick). "swallow" means the keystroke is kept from the
application. When the input produced an edit, delete=N is the number of
characters (Unicode scalar values) to delete before the caret, insert the
text typed in their place and original the text the edit removes. With
--state, each line ends with the session's state after the input:
  buffer="TEXT" undo=yes|no
Quoted texts escape \ and " with a backslash, and line feed, carriage return
and tab as \n, \r, \t; other control characters are written \xHH.

A line that is not valid UTF-8, holds a NUL character, is longer than 1048576
bytes or is not a statement above gets a message on standard error naming the
line, and an empty output line; the rest of the script still runs, and the
exit status is then 1. So does a wait that would move the clock beyond the
largest time.

Example:
  $ printf 'type su3cl3\nspace\nspace\nundo\n' | tolva session
)";

struct Options {
    bool show_state = false;
    std::string file = "-";
};

// Options and the file may come in either order, but a second file name gives no value. A lone "-"
// counts as a file name, while another word with a leading dash is refused, so a file called -x
// has to be given as ./-x.
std::optional<Options> parse_options(CommandArgs args) {
    Options options;
    bool have_file = false;
    for (const std::string& arg : args) {
        if (arg == "--state") {
            options.show_state = true;
        } else if (!have_file && (arg == "-" || !arg.starts_with("-"))) {
            options.file = arg;
            have_file = true;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Keeps each result on one output line: quotes, backslashes and control characters are escaped,
// and the remaining bytes, including those of multi-byte UTF-8 characters, are copied unchanged.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // values below 0x20; the unsigned copy prevents that.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escaped[8];
                    // Two digits with a leading zero: byte 0x01 becomes \x01 and 0x1B becomes
                    // \x1B, four characters and the terminating NUL, which fit the buffer.
                    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string_view kind_name(const Input& input) {
    // Indexed by Input::code(), so the order has to follow those codes, and a new kind of input
    // needs its name added here.
    static constexpr std::string_view names[] = {"text", "space", "backspace", "undo", "convert", "boundary", "tick"};
    return names[input.code()];
}

std::optional<double> parse_seconds(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // std::from_chars also reads "inf" and "nan", which are turned down here so that the clock and
    // the pause length stay finite. Leftover characters, as in "5s", are refused too.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<bool> parse_switch(std::string_view text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

// Runs the script statement by statement.
class ScriptRunner {
public:
    ScriptRunner(const Engine& engine, bool show_state, std::ostream& out)
        : engine_(engine), show_state_(show_state), out_(out) {}

    // Runs one line; returns an error text when the line is not a statement.
    std::optional<std::string> run_line(std::size_t number, std::string_view line) {
        // Only leading blanks are skipped. Trailing ones stay, because they belong to the argument
        // of text and type.
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') return std::nullopt;
        line.remove_prefix(first);
        // The word ends at the first space and the argument starts right after it. "at  5" with
        // two spaces therefore has the argument " 5", which parse_seconds refuses because
        // std::from_chars does not skip blanks.
        const std::size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        const std::string_view argument = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        const bool has_argument = space != std::string_view::npos;

        if (word == "text") {
            // The whole argument goes in as one input, spaces included: "text a b" is a single
            // input holding "a b". A bare "text" feeds an empty string.
            feed(number, Input::text(std::string(argument)));
            return std::nullopt;
        }
        if (word == "type") return type_keys(number, argument);
        if (word == "at" || word == "wait" || word == "pause") return set_time(word, argument);
        if (word == "auto" || word == "accepts") return set_switch(word, argument);
        if (const auto bare = bare_input(word)) {
            // One trailing space is tolerated, since it leaves an empty argument; "undo now" is an
            // error and feeds nothing.
            if (has_argument && !argument.empty()) return std::string(word) + " takes no argument";
            feed(number, *bare);
            return std::nullopt;
        }
        return "unknown statement '" + std::string(word) + "'";
    }

private:
    std::optional<std::string> type_keys(std::size_t number, std::string_view argument) {
        if (argument.empty()) return "type needs the text to type";
        for (const std::string& key : keys_of(argument)) {
            // "type a b" gives a text, a space and a text input, each with its own result line
            // under the same script line number. The clock does not move between them.
            feed(number, key == " " ? Input::space() : Input::text(key));
        }
        return std::nullopt;
    }

    // at, wait and pause: the clock and the pause length.
    std::optional<std::string> set_time(std::string_view word, std::string_view argument) {
        // The number is checked before anything is changed, so a faulty statement leaves the clock
        // and the settings as they were.
        const std::optional<double> seconds = parse_seconds(argument);
        if (!seconds) return std::string(word) + " needs a number of seconds";
        // The clock is set outright here, so at can also move it backwards, unlike wait.
        if (word == "at") now_ = *seconds;
        if (word == "pause") settings_.pauseSeconds = *seconds;
        if (word == "wait") {
            if (*seconds < 0) return "wait needs a number of seconds that is not negative";
            // Each argument is finite, but their sum may not be.
            if (!std::isfinite(now_ + *seconds)) return "wait moves the clock beyond the largest time";
            now_ += *seconds;
        }
        return std::nullopt;
    }

    // auto and accepts: the two switches of the settings.
    std::optional<std::string> set_switch(std::string_view word, std::string_view argument) {
        // Just the exact words on and off are accepted, so "On" or "on " with a trailing space is
        // an error and the switch keeps its value.
        const std::optional<bool> value = parse_switch(argument);
        if (!value) return std::string(word) + " needs on or off";
        (word == "auto" ? settings_.autoConvert : settings_.acceptsInput) = *value;
        return std::nullopt;
    }

    // The input a statement without argument stands for, if it is one.
    static std::optional<Input> bare_input(std::string_view word) {
        // Built once, on the first call, and shared by later ones. The caller gets a copy of the
        // entry.
        static const std::pair<std::string_view, Input> bare_inputs[] = {
            {"space", Input::space()},           {"backspace", Input::backspace()}, {"undo", Input::undo()},
            {"convert", Input::manualConvert()}, {"boundary", Input::boundary()},   {"tick", Input::tick()},
        };
        for (const auto& [name, input] : bare_inputs) {
            if (word == name) return input;
        }
        return std::nullopt;
    }

    // The characters of a UTF-8 text, one string each.
    static std::vector<std::string> keys_of(std::string_view text) {
        std::vector<std::string> keys;
        for (char c : text) {
            // UTF-8 continuation bytes have the form 10xxxxxx, so a byte of another form starts a
            // new key. "aé" is the bytes 61 C3 A9 and gives two keys, "a" and "é". The text has to
            // be valid UTF-8, which run_session checks before it hands over a line.
            if (keys.empty() || (static_cast<unsigned char>(c) & 0xC0) != 0x80) keys.emplace_back();
            keys.back() += c;
        }
        return keys;
    }

    // The single place where inputs reach the session and result lines are written. The input is
    // handled with the clock and settings as the earlier statements left them.
    void feed(std::size_t number, const Input& input) {
        const InputResult result = session_.handle(input, now_, settings_, engine_);
        out_ << number << ' ' << kind_name(input) << ' ' << (result.swallow ? "swallow" : "pass");
        // Present only when the input produced an edit, so a line without these fields means the
        // text was not replaced.
        if (result.replacement) {
            out_ << " delete=" << result.replacement->deleteCount << " insert=" << quoted(result.replacement->insert)
                 << " original=" << quoted(result.replacement->original);
        }
        // Read after handle has returned, so this is the state the input left behind, not the one
        // it met.
        if (show_state_)
            out_ << " buffer=" << quoted(session_.buffer()) << " undo=" << (session_.canUndo() ? "yes" : "no");
        out_ << '\n';
    }

    // Held by reference, so the engine has to outlive the runner; run_session keeps the owning
    // pointer for the whole loop.
    const Engine& engine_;
    bool show_state_;
    std::ostream& out_;
    // One session serves the whole script, so the typed buffer and the undo record carry over from
    // line to line.
    InputSession session_;
    ConvertSettings settings_;
    double now_ = 0.0;
};

int run_session(CommandArgs args) {
    if (wants_help(args)) {
        std::cout << kHelp;
        return 0;
    }
    const std::optional<Options> options = parse_options(args);
    if (!options) {
        std::cerr << "usage: tolva session [--state] [FILE]\n";
        return 2;
    }
    use_fast_standard_streams();
    // Declared outside the branch because the stream reference below may refer to it until the
    // script ends.
    std::ifstream file;
    if (options->file != "-") {
        file.open(options->file, std::ios::binary);
        if (!file) {
            std::cerr << "tolva session: cannot read " << options->file << '\n';
            return 1;
        }
    }
    std::istream& in = options->file == "-" ? std::cin : file;
    // Loaded after the script file is opened, so a wrong path is reported without the work of
    // loading the engine.
    const std::shared_ptr<Engine> engine = load_engine("session");
    if (!engine) return 1;

    ScriptRunner runner(*engine, options->show_state, std::cout);
    int status = 0;
    std::size_t number = 0;
    while (const std::optional<BoundedLine> line = read_bounded_line(in)) {
        // Counts blank, comment and rejected lines too, so the numbers in results and messages
        // match the lines of the script.
        ++number;
        std::optional<std::string> error;
        // The checks run before the session sees the line, so a rejected line changes neither the
        // buffer nor the clock.
        if (line->too_long) {
            error = "longer than " + std::to_string(kMaxLineBytes) + " bytes";
        } else if (!is_valid_utf8(line->text)) {
            error = "not valid UTF-8";
        } else if (line->text.find('\0') != std::string::npos) {
            // The session would see the text only up to the NUL.
            error = "holds a NUL character";
        } else {
            error = runner.run_line(number, line->text);
        }
        if (error) {
            std::cerr << "tolva session: line " << number << ": " << *error << "; printed an empty line\n";
            // The empty line stands in for the missing result, and the script goes on. Once set,
            // the status stays 1 even if the later lines succeed.
            std::cout << '\n';
            status = 1;
        }
        // Flushed after each script line, so a program that feeds the script through a pipe can
        // read the results before it sends the next line.
        std::cout.flush();
    }
    std::cout.flush();
    return status;
}

const CommandRegistration registration(Command{"session", "replay a typing scenario through an input session",
                                               run_session});

}  // namespace
}  // namespace tolva::cli
