// Sequences of C-interface session calls over the engine of the compiled-in
// resources, checked against a model of what the application holds:
// - a conversion never deletes more than the session saw typed since the last
//   boundary (and after earlier edits took their share);
// - an undo comes only after a conversion that nothing has invalidated, types
//   back what that conversion removed (and the spaces typed after it, which it
//   deletes and retypes), and deletes no more than the conversion typed and
//   those spaces;
// - every string is UTF-8 and the buffer keeps at most 180 characters.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "ffi/tolva.h"
#include "fuzz_checks.h"

namespace {

using tolva::fuzz::require;

constexpr std::size_t kBufferCapacity = 180;
constexpr std::string_view kKeys = "1qaz2wsx3edc4rfv5tgb6yhn7ujm8ik,9ol.0p;/- ";

const TolvaEngine* real_engine() {
    static const TolvaEngine* engine = [] {
        const TolvaEngine* made = tolva_engine_new();
        require(made != nullptr, "the compiled-in engine loads");
        return made;
    }();
    return engine;
}

std::size_t scalars(std::string_view text) { return tolva::engine::unicode::scalar_count(text); }

// The text a C caller's string stands for: up to its first NUL, empty when not UTF-8.
std::string as_read(const std::string& bytes) {
    std::string text(bytes.c_str());
    return tolva::engine::unicode::is_valid_utf8(text) ? text : std::string();
}

struct Model {
    std::size_t typed = 0;                 // characters typed since the last boundary, still in place
    std::optional<std::string> undo_text;  // what the last conversion removed, while undo may restore it
    std::size_t undo_inserted = 0;         // characters that conversion typed
    std::size_t spaces_after = 0;          // spaces typed since that conversion
    bool undo_unknown = false;             // a result was discarded: the undo record is not known
};

void check_output(const TolvaOutput& out) {
    if (out.has_replacement == 0) {
        require(out.delete_count == 0 && out.insert == nullptr && out.original == nullptr,
                "an output without an edit carries nothing");
        return;
    }
    require(out.insert != nullptr && out.original != nullptr, "an edit carries both texts");
    require(out.delete_count >= 0, "a delete count that is not negative");
    tolva::fuzz::require_utf8(out.insert, "inserted text");
    tolva::fuzz::require_utf8(out.original, "original text");
}

std::string text_input(FuzzedDataProvider& input, bool raw) {
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, raw ? 12 : 4);
    if (raw) return input.ConsumeBytesAsString(length);
    std::string text;
    for (std::size_t k = 0; k < length; ++k) text += kKeys[input.ConsumeIntegralInRange<std::size_t>(0, kKeys.size() - 1)];
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    static const bool trace = std::getenv("TOLVA_FUZZ_TRACE") != nullptr;  // each call on standard error
    const TolvaEngine* engine = real_engine();
    TolvaSession* session = tolva_session_new();
    Model model;
    double now = 0.0;
    const double pause = input.ConsumeBool() ? 0.0 : 0.7;

    while (input.remaining_bytes() > 0) {
        const auto op = input.ConsumeIntegral<std::uint8_t>();
        const std::uint32_t choice = op % 9;
        const bool auto_convert = (op & 0x10) == 0;
        const bool accepts_input = (op & 0x60) != 0x60;
        const bool discard = (op & 0x80) != 0 && (op & 0x0F) == 0x0F;
        now += input.ConsumeIntegralInRange<int>(0, 20) * 0.1;

        std::string text;
        std::uint32_t kind = choice < 2 ? TOLVA_INPUT_TEXT : choice - 1;
        if (choice < 2) text = text_input(input, choice == 1);
        if (choice == 8) kind = input.ConsumeIntegralInRange<std::uint32_t>(7, std::numeric_limits<std::uint32_t>::max());

        if (trace) std::fprintf(stderr, "kind %u text \"%s\" auto %d accepts %d now %.1f out %d\n", kind,
                                text.c_str(), auto_convert, accepts_input, now, !discard);
        TolvaOutput out{};
        tolva_session_handle(session, engine, kind, kind == TOLVA_INPUT_TEXT ? text.c_str() : nullptr,
                             auto_convert ? 1 : 0, accepts_input ? 1 : 0, now, pause, discard ? nullptr : &out);
        if (!discard) check_output(out);
        const bool edit = !discard && out.has_replacement != 0;
        if (trace && edit) {
            std::fprintf(stderr, "  edit delete %d insert \"%s\" original \"%s\" (%zu characters)\n", out.delete_count,
                         out.insert, out.original, scalars(out.original));
        }

        if (!accepts_input) {
            model = {};
        } else if (kind == TOLVA_INPUT_UNDO) {
            if (edit && !model.undo_unknown) {
                require(model.undo_text.has_value(), "an undo only after a conversion it may undo");
                const std::string_view insert = out.insert;
                const std::string_view retyped = insert.substr(std::min(insert.size(), model.undo_text->size()));
                require(insert.substr(0, model.undo_text->size()) == *model.undo_text &&
                            retyped.find_first_not_of(' ') == std::string_view::npos &&
                            retyped.size() <= model.spaces_after,
                        "an undo types back what the conversion removed and the spaces typed after it");
                require(static_cast<std::size_t>(out.delete_count) <= model.undo_inserted + retyped.size(),
                        "an undo deletes no more than the conversion typed and the spaces after it");
            }
            model.undo_text.reset();
            model.undo_unknown = false;
            if (edit) model.typed = 0;  // the restored text is not in the buffer
        } else if (kind == TOLVA_INPUT_TEXT) {
            model.typed += scalars(as_read(text));
            model.undo_text.reset();
            model.undo_unknown = false;
        } else if (kind == TOLVA_INPUT_BACKSPACE) {
            model.typed -= std::min<std::size_t>(model.typed, 1);
            model.undo_text.reset();
            model.undo_unknown = false;
        } else if (kind == TOLVA_INPUT_BOUNDARY) {
            model.typed = 0;
        } else if (edit) {
            const auto deleted = static_cast<std::size_t>(out.delete_count);
            require(deleted <= model.typed, "a conversion deletes no more than was typed since the last boundary");
            require(scalars(out.original) == deleted, "a conversion deletes what it says it removes");
            model.typed -= deleted;
            model.undo_text = out.original;
            model.undo_inserted = scalars(out.insert);
            model.spaces_after = 0;
        } else if (kind == TOLVA_INPUT_SPACE && out.swallow == 0) {
            model.typed += 1;
            model.spaces_after += 1;
        }
        // A discarded result may have been a conversion: the characters typed stay an upper
        // bound, and the undo record is unknown until something clears it.
        if (discard && kind != TOLVA_INPUT_TEXT && kind != TOLVA_INPUT_BACKSPACE && kind != TOLVA_INPUT_UNDO &&
            accepts_input) {
            model.undo_unknown = true;
        }
        if (tolva_session_can_undo(session) != 0) {
            require(model.undo_text.has_value() || model.undo_unknown, "undo is offered only after a conversion");
        }
        char* buffer = tolva_session_buffer(session);
        tolva::fuzz::require_utf8(buffer, "the buffer");
        require(scalars(buffer) <= kBufferCapacity, "the buffer keeps at most 180 characters");
        tolva_string_free(buffer);
        if (!discard) tolva_output_free(&out);
    }
    tolva_session_free(session);
    return 0;
}
