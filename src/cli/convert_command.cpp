// The text commands: convert, replace, analyze and hold. Each maps one text
// to one output line.
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "cli/command_registry.h"
#include "cli/engine_loading.h"
#include "cli/text_lines.h"
#include "cli/text_pieces.h"
#include "facade/engine.h"

namespace tolva::cli {
namespace {

constexpr std::string_view kInputNote = R"(
Each TEXT gives exactly one output line, in order, written out as soon as it
is known. Without TEXT, each line of standard input gives one (a carriage
return before the line feed is dropped). A leading "--" ends the options, so
that a TEXT may start with a dash. Line breaks inside a result are printed as
spaces.

A text that is not valid UTF-8, holds a NUL character or is longer than
1048576 bytes gets a message on standard error naming the argument or line,
and an empty output line; the other texts are still processed, and the exit
status is then 1. A failure to load the engine exits with status 1 before any
output.
)";

// replace, analyze and hold judge one typed buffer (which holds at most 180
// characters); longer texts are refused like invalid ones.
constexpr std::size_t kMaxJudgedCharacters = 2000;

using Transform = std::function<std::string(const Engine&, const std::string&)>;

// Help is answered before the engine is loaded, so it works even when loading would fail.
int run_text_command(std::string_view name, std::string_view help, const Transform& transform,
                     std::size_t max_characters, CommandArgs args) {
    if (wants_help(args)) {
        std::cout << help << kInputNote;
        return 0;
    }
    use_fast_standard_streams();
    const std::shared_ptr<Engine> engine = load_engine(name);
    // load_engine has already printed the reason, so nothing more is said here. Returning before
    // transform_each keeps standard output empty on this path.
    if (!engine) return 1;
    // The lambda borrows the engine and the transform by reference. Both outlive it, because the
    // texts are handled within this call.
    return transform_each(
        name, texts_of(args), std::cin, std::cout, std::cerr,
        [&](const std::string& text) { return transform(*engine, text); }, max_characters);
}

// Binds everything but the arguments into the command's run function. The name and the help are
// captured as views, not copies, so callers must pass text that lasts for the whole program, as
// the string literals below do. The engine is not captured: it is loaded when the command runs,
// and registering a command costs no load.
Command text_command(std::string_view name, std::string_view summary, std::string_view help, std::size_t max_characters,
                     Transform transform) {
    return Command{name, summary, [name, help, max_characters, transform = std::move(transform)](CommandArgs args) {
                       return run_text_command(name, help, transform, max_characters, args);
                   }};
}

// Each piece is converted on its own and the results are joined in order, so no word is recognized
// across a cut. By the rule in the help text, 4500 keys without any separator become pieces of
// 2000, 2000 and 500 characters, while a separator late in a piece moves the cut to just behind
// it.
std::string convert_in_pieces(const Engine& engine, const std::string& text) {
    std::string converted;
    for (const std::string_view piece : long_text_pieces(text, kConvertPieceCharacters)) {
        converted += engine.convert(std::string(piece));
    }
    return converted;
}

std::string analysis_line(const Engine& engine, const std::string& text) {
    const Analysis analysis = engine.analyze(text);
    // Room to spare: two fractions between 0 and 1 take 8 characters each, the tabs 2, a 64-bit
    // count at most 20 and the terminator 1, which makes 39. A longer format must still fit, since
    // snprintf cuts off what does not.
    char line[96];
    // The %td conversion needs syllables to be a ptrdiff_t. The decimal separator comes from the C
    // locale, which has a point until setlocale is called; the help text promises a point. A
    // coverage of 1, 2 syllables and a probability of 0.5 print as 1.000000, 2 and 0.500000 with
    // tabs between them.
    std::snprintf(line, sizeof line, "%.6f\t%td\t%.6f", analysis.coverage, analysis.syllables, analysis.probability);
    return line;
}

// The decision is the engine's alone. The two thresholds in kHoldHelp are plain text and do not
// follow a change to it.
std::string hold_answer(const Engine& engine, const std::string& text) {
    return engine.shouldHold(text) ? "yes" : "no";
}

constexpr std::string_view kConvertHelp = R"(usage: tolva convert [--] [TEXT...]

Converts each TEXT, typed as Zhuyin keys on an English layout, to the most
probable Traditional Chinese text (one mistyped key per word tolerated). Keys
that no word covers come back as typed; spaces are dropped. Unlike replace,
there is no language decision: every text is converted.

A text longer than 2000 characters is converted in pieces of at most 2000
characters, so that memory and time stay in proportion to its length: each
piece but the last ends after its last character that is not a Zhuyin key (a
space, punctuation, ...), or, when it has none, after 2000 characters. The
pieces' results are joined.

  $ tolva convert su3cl3
)";

constexpr std::string_view kReplaceHelp = R"(usage: tolva replace [--] [TEXT...]

Prints what a typed buffer would be replaced by on a conversion trigger
(double space, pause, manual convert), or "-" alone when the buffer would be
left as typed: English words, code, addresses, options, numbers and words with
capital letters stay; Zhuyin runs are converted. A TEXT holds at most 2000
characters.

  $ tolva replace 'su3cl3 ' 'hello world'
)";

constexpr std::string_view kAnalyzeHelp = R"(usage: tolva analyze [--] [TEXT...]

Prints, separated by tabs, three fields for each TEXT:
  COVERAGE     share of the key characters covered by Zhuyin syllables,
               0.000000 to 1.000000 (0.000000 when the text has no key)
  SYLLABLES    the fewest syllables that cover them, a whole number
  PROBABILITY  the detector's probability that the text is Zhuyin rather
               than English, 0.000000 to 1.000000
Fractions have six decimals and a point as decimal separator. A TEXT holds at
most 2000 characters.

  $ tolva analyze su3cl3
)";

constexpr std::string_view kHoldHelp = R"(usage: tolva hold [--] [TEXT...]

Prints "yes" for each TEXT that looks like Zhuyin (Zhuyin probability at least
0.9 and coverage at least 0.8), otherwise "no". The empty text is "no". A TEXT
holds at most 2000 characters.

  $ tolva hold su3cl3 hello
)";

// Passes 0 instead of kMaxJudgedCharacters, because convert_in_pieces splits long texts itself and
// none has to be refused for its number of characters.
const CommandRegistration convert_registration(text_command("convert", "convert Zhuyin key runs to Chinese text",
                                                            kConvertHelp, 0, convert_in_pieces));
// An engine result without a value means that the buffer stays as typed, and value_or prints that
// as a dash. A result that holds an empty string is still a value and gives an empty line.
const CommandRegistration replace_registration(
    text_command("replace", "what a typed buffer would be replaced by, or -", kReplaceHelp, kMaxJudgedCharacters,
                 [](const Engine& engine, const std::string& text) { return engine.replacement(text).value_or("-"); }));
const CommandRegistration analyze_registration(text_command("analyze",
                                                            "coverage, syllables and Zhuyin probability of texts",
                                                            kAnalyzeHelp, kMaxJudgedCharacters, analysis_line));
const CommandRegistration hold_registration(text_command("hold", "whether texts look like Zhuyin (yes or no)",
                                                         kHoldHelp, kMaxJudgedCharacters, hold_answer));

}  // namespace
}  // namespace tolva::cli
