/*
 * Runs the script statements that define enabled input sources, choose how the focused process
 * answers a request to select one, and print what the sources recorded. run() picks a handler by
 * the statement's first word; the handlers check the arguments and then change or read the one
 * SimInputSources object they share. defineSource and focused build a complete value first and
 * hand it over at the end, so a statement that fails leaves the sources as they were. A word that
 * belongs to none of these statements gives a default Result, whose handled is false.
 */
#include "cli/simulate_input_source_lines.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/script_words.h"

namespace tolva::cli {
namespace {

using sim::SimInputSources;
using Answer = SimInputSources::Answer;

constexpr std::string_view kHelp = R"help(Input source statements: the desktop lists no input sources until they are
defined; the switch to a Chinese source after a conversion (when
switchToChineseIME is on) and after a full-width rewrite chooses among them.
  source ID [languages=L,...] [kind=method|layout|untyped]
         [category=keyboard|palette|none] [selectable=yes|no] [current]
                        add an enabled input source at the end of the list:
                        languages absent unless given ("languages=" is an
                        empty list), an input method unless kind says
                        otherwise, a keyboard source, its select-capable flag
                        absent unless given; current makes it the current
                        source (and sets the input-method state as ime does)
  sources clear         remove every input source
  focused ANSWER [CODE] [after=SECONDS] [pid=N]
                        how the process with the key focus (the front
                        application's, or process N) answers a request to
                        select a source: silent (switches, no reply), accept
                        (switches, replies error 0), reject (replies error
                        CODE, default -1), garbage (switches, unreadable
                        reply), nocode (switches, reply without error code),
                        textcode (switches, error code not a number), timeout
                        (no reply), noport (no text-services port), or none
                        (no process has the key focus); after= delays the
                        reply (one later than 0.3 s is lost)

Input source print statements, one line each:
  print source          source TEXT | source none       the current source
  print selections      selections [TEXT,...]  every selection so far, oldest
                        first: "focused ID" when the focused process switched
                        itself, "system ID" when selected system-wide
  print switcher        switcher [TEXT,...]    every step so far: requests
                        and their answers, selections, the focus pulse's
                        window and activations
)help";

// A failed statement still counts as handled: its word was recognised, so the caller gets a reason
// and need not look elsewhere.
InputSourceLines::Result failure(std::string message) { return {true, {}, std::move(message)}; }
InputSourceLines::Result done(std::string output = {}) { return {true, std::move(output), std::nullopt}; }

// Keeps empty items between commas: "a,,b" gives three items and "a," gives "a" and an empty text.
// Only an empty list gives no items, so "languages=" means an empty list and not a list of one
// empty text.
std::vector<std::string> splitCommas(std::string_view list) {
    std::vector<std::string> items;
    if (list.empty()) return items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        // When no comma is left, comma is npos and comma - start is a huge count that substr cuts
        // off at the end of the list, so the last item needs no case of its own.
        items.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

// Applies one NAME=VALUE word of a source statement; false when it is not one of them.
bool applySourceSetting(sim::InputSourceDescriptor& source, std::string_view name, std::string_view value) {
    if (name == "languages") {
        source.languages = splitCommas(value);
    } else if (name == "kind" && value == "method") {
        source.type = std::string(sim::kKeyboardInputModeType);
    } else if (name == "kind" && value == "layout") {
        source.type = std::string(sim::kKeyboardLayoutType);
    } else if (name == "kind" && value == "untyped") {
        // Removes the type that defineSource filled in beforehand; a statement without kind= keeps
        // the input method type.
        source.type.reset();
    } else if (name == "category" && value == "keyboard") {
        source.category = std::string(sim::kKeyboardInputSourceCategory);
    } else if (name == "category" && value == "palette") {
        source.category = std::string(sim::kPaletteInputSourceCategory);
    } else if (name == "category" && value == "none") {
        source.category.reset();
    } else if (name == "selectable" && (value == "yes" || value == "no")) {
        // The condition above lets only yes and no through, so whatever is not yes here is no.
        source.selectCapable = value == "yes";
    } else {
        // An unknown name and a known name with an unknown value both end here, so "kind=other" is
        // reported in the same way as a setting that does not exist.
        return false;
    }
    return true;
}

// "none" is not among these words: focused() handles it first, because it means that there is no
// process at all and not a way to answer.
std::optional<Answer> parseAnswer(std::string_view word) {
    if (word == "silent") return Answer::silent;
    if (word == "accept") return Answer::accept;
    if (word == "reject") return Answer::reject;
    if (word == "garbage") return Answer::garbage;
    if (word == "nocode") return Answer::noCode;
    if (word == "textcode") return Answer::textCode;
    if (word == "timeout") return Answer::timeout;
    if (word == "noport") return Answer::noPort;
    return std::nullopt;
}

// Each item is quoted, so a comma or line break inside one cannot be taken for a separator and the
// output stays one line. No items print as an empty pair of brackets.
std::string printedList(std::string_view head, const std::vector<std::string>& items) {
    std::string line = std::string(head) + " [";
    for (std::size_t i = 0; i < items.size(); ++i) line.append(i > 0 ? "," : "").append(quoteText(items[i]));
    return line + "]\n";
}

}  // namespace

InputSourceLines::Result InputSourceLines::run(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (statement.word == "source") return defineSource(statement);
    if (statement.word == "sources") {
        if (args.size() != 1 || args[0] != "clear") return failure("sources takes clear");
        sources_.clearSources();
        return done();
    }
    if (statement.word == "focused") return focused(statement);
    // Claims print only for its own three names; any other print falls through to the unhandled
    // result at the end.
    if (statement.word == "print" && args.size() == 1 &&
        (args[0] == "source" || args[0] == "selections" || args[0] == "switcher")) {
        return print(statement);
    }
    return {};
}

// Starts from a keyboard input method and lets the words after the identifier change it in order,
// so of two settings with the same name the last one counts.
InputSourceLines::Result InputSourceLines::defineSource(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.empty() || args[0].empty()) return failure("source takes an identifier");
    sim::InputSourceDescriptor source;
    source.id = args[0];
    source.category = std::string(sim::kKeyboardInputSourceCategory);
    source.type = std::string(sim::kKeyboardInputModeType);
    bool current = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view word = args[i];
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        // Without the test for npos, equals + 1 would wrap to 0 and the whole word would become
        // the value.
        const std::string_view value = equals == std::string_view::npos ? "" : word.substr(equals + 1);
        // Compared as a whole word before the test for "=", since current is the one word here
        // that takes no value.
        if (word == "current") {
            current = true;
        } else if (equals == std::string_view::npos) {
            return failure("source: unknown word \"" + std::string(word) + "\"");
        } else if (!applySourceSetting(source, name, value)) {
            return failure("source: unknown setting \"" + std::string(word) + "\"");
        }
    }
    // Reached only when every word was accepted. The source is passed without std::move because
    // its identifier is read again on the next line.
    sources_.addSource(source);
    if (current) sources_.setCurrentSource(*source.id);
    // Comes after both changes, so the desktop settles once, with the new source listed and, if
    // asked for, current.
    desktop_.settle();
    return done();
}

// after= and pid= may come in either order, and a repeated one overrides the earlier. What no word
// sets keeps the default of FocusedProcess.
InputSourceLines::Result InputSourceLines::focused(const ScriptStatement& statement) {
    const auto& args = statement.args;
    if (args.empty()) return failure("focused takes an answer");
    if (args[0] == "none") {
        if (args.size() != 1) return failure("focused none takes nothing more");
        sources_.setFocusedProcess(std::nullopt);
        return done();
    }
    const auto answer = parseAnswer(args[0]);
    if (!answer) return failure("focused: unknown answer \"" + args[0] + "\"");
    SimInputSources::FocusedProcess process;
    process.answer = *answer;
    std::size_t next = 1;
    // Only reject takes a code, and only right after it. In "reject -50 pid=7" the code moves next
    // to 2; in "reject after=0.1" the word is no integer, so next stays at 1 and the loop below
    // reads it as a delay.
    if (*answer == Answer::reject && next < args.size()) {
        if (const auto code = parseInteger(args[next])) {
            process.errorCode = *code;
            ++next;
        }
    }
    for (; next < args.size(); ++next) {
        const std::string_view word = args[next];
        if (word.starts_with("after=")) {
            const auto seconds = parseNumber(word.substr(6));
            // The test for a finite number is needed beside the one for negatives, because a NaN
            // compares false with 0.0 and would pass.
            if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0) {
                return failure("focused: after= takes a number of seconds");
            }
            process.replySeconds = *seconds;
        } else if (word.starts_with("pid=")) {
            const auto pid = parseInteger(word.substr(4));
            // The range is checked before the cast below, since a number that does not fit
            // ProcessId would turn into some other process id.
            if (!pid || *pid < std::numeric_limits<sim::ProcessId>::min() ||
                *pid > std::numeric_limits<sim::ProcessId>::max()) {
                return failure("focused: pid= takes a process id");
            }
            process.pid = static_cast<sim::ProcessId>(*pid);
        } else {
            return failure("focused: unknown word \"" + std::string(word) + "\"");
        }
    }
    sources_.setFocusedProcess(process);
    return done();
}

// run() calls this with exactly one argument that is one of the three names, so args[0] exists and
// whatever is left after the two tests is switcher.
InputSourceLines::Result InputSourceLines::print(const ScriptStatement& statement) {
    const std::string& what = statement.args[0];
    if (what == "source") {
        const auto current = sources_.currentKeyboardInputSource();
        // A current source without an identifier prints as "?" in quotes, which keeps it apart
        // from having no current source.
        return done(current ? "source " + quoteText(current->id.value_or("?")) + "\n" : "source none\n");
    }
    if (what == "selections") {
        std::vector<std::string> items;
        for (const auto& selection : sources_.selections()) {
            const char* how = selection.via == SimInputSources::Via::focusedProcess ? "focused " : "system ";
            items.push_back(how + selection.id);
        }
        return done(printedList("selections", items));
    }
    return done(printedList("switcher", sources_.events()));
}

std::string_view InputSourceLines::help() { return kHelp; }

}  // namespace tolva::cli
