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

// One call of tolva_session_handle, as the fuzz input chooses it.
struct Call {
    std::uint32_t kind = TOLVA_INPUT_TICK;
    std::string text;
    bool auto_convert = true;
    bool accepts_input = true;
    bool discard = false;  // a null output record
};

// What the application holds, as far as the session could know it.
class Model {
public:
    void observe(const Call& call, const TolvaOutput& out) {
        const bool edit = !call.discard && out.has_replacement != 0;
        if (!call.accepts_input) {
            *this = {};
        } else if (call.kind == TOLVA_INPUT_UNDO) {
            if (edit && !undo_unknown_) check_undo(out);
            forget_undo();
            if (edit) typed_ = 0;  // the restored text is not in the buffer
        } else if (call.kind == TOLVA_INPUT_TEXT) {
            typed_ += scalars(as_read(call.text));
            forget_undo();
        } else if (call.kind == TOLVA_INPUT_BACKSPACE) {
            typed_ -= std::min<std::size_t>(typed_, 1);
            forget_undo();
        } else if (call.kind == TOLVA_INPUT_BOUNDARY) {
            typed_ = 0;
        } else if (edit) {
            check_conversion(out);
        } else if (call.kind == TOLVA_INPUT_SPACE && out.swallow == 0) {
            typed_ += 1;
            spaces_after_ += 1;
        }
        // A discarded result may have been a conversion: the characters typed stay an upper
        // bound, and the undo record is unknown until something clears it.
        const bool may_convert =
            call.kind != TOLVA_INPUT_TEXT && call.kind != TOLVA_INPUT_BACKSPACE && call.kind != TOLVA_INPUT_UNDO;
        if (call.discard && call.accepts_input && may_convert) undo_unknown_ = true;
    }

    bool may_offer_undo() const { return undo_text_.has_value() || undo_unknown_; }

private:
    void forget_undo() {
        undo_text_.reset();
        undo_unknown_ = false;
    }

    void check_conversion(const TolvaOutput& out) {
        const auto deleted = static_cast<std::size_t>(out.delete_count);
        require(deleted <= typed_, "a conversion deletes no more than was typed since the last boundary");
        require(scalars(out.original) == deleted, "a conversion deletes what it says it removes");
        typed_ -= deleted;
        undo_text_ = out.original;
        undo_inserted_ = scalars(out.insert);
        spaces_after_ = 0;
    }

    void check_undo(const TolvaOutput& out) const {
        require(undo_text_.has_value(), "an undo only after a conversion it may undo");
        const std::string_view insert = out.insert;
        const std::string_view retyped = insert.substr(std::min(insert.size(), undo_text_->size()));
        require(insert.substr(0, undo_text_->size()) == *undo_text_ &&
                    retyped.find_first_not_of(' ') == std::string_view::npos && retyped.size() <= spaces_after_,
                "an undo types back what the conversion removed and the spaces typed after it");
        require(static_cast<std::size_t>(out.delete_count) <= undo_inserted_ + retyped.size(),
                "an undo deletes no more than the conversion typed and the spaces after it");
    }

    std::size_t typed_ = 0;                 // characters typed since the last boundary, still in place
    std::optional<std::string> undo_text_;  // what the last conversion removed, while undo may restore it
    std::size_t undo_inserted_ = 0;         // characters that conversion typed
    std::size_t spaces_after_ = 0;          // spaces typed since that conversion
    bool undo_unknown_ = false;             // a result was discarded: the undo record is not known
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
    for (std::size_t k = 0; k < length; ++k)
        text += kKeys[input.ConsumeIntegralInRange<std::size_t>(0, kKeys.size() - 1)];
    return text;
}

Call next_call(FuzzedDataProvider& input) {
    const auto op = input.ConsumeIntegral<std::uint8_t>();
    const std::uint32_t choice = op % 9;
    Call call;
    call.auto_convert = (op & 0x10) == 0;
    call.accepts_input = (op & 0x60) != 0x60;
    call.discard = (op & 0x80) != 0 && (op & 0x0F) == 0x0F;
    call.kind = choice < 2 ? TOLVA_INPUT_TEXT : choice - 1;
    if (choice < 2) call.text = text_input(input, choice == 1);
    if (choice == 8) {
        call.kind = input.ConsumeIntegralInRange<std::uint32_t>(7, std::numeric_limits<std::uint32_t>::max());
    }
    return call;
}

void check_session(const TolvaSession* session, const Model& model) {
    if (tolva_session_can_undo(session) != 0)
        require(model.may_offer_undo(), "undo is offered only after a conversion");
    char* buffer = tolva_session_buffer(session);
    tolva::fuzz::require_utf8(buffer, "the buffer");
    require(scalars(buffer) <= kBufferCapacity, "the buffer keeps at most 180 characters");
    tolva_string_free(buffer);
}

void trace_call(const Call& call, double now, const TolvaOutput& out) {
    std::fprintf(stderr, "kind %u text \"%s\" auto %d accepts %d now %.1f out %d\n", call.kind, call.text.c_str(),
                 call.auto_convert, call.accepts_input, now, !call.discard);
    if (!call.discard && out.has_replacement != 0) {
        std::fprintf(stderr, "  edit delete %d insert \"%s\" original \"%s\" (%zu characters)\n", out.delete_count,
                     out.insert, out.original, scalars(out.original));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool trace = std::getenv("TOLVA_FUZZ_TRACE") != nullptr;  // each call on standard error
    FuzzedDataProvider input(data, size);
    const TolvaEngine* engine = real_engine();
    TolvaSession* session = tolva_session_new();
    Model model;
    double now = 0.0;
    const double pause = input.ConsumeBool() ? 0.0 : 0.7;
    while (input.remaining_bytes() > 0) {
        const Call call = next_call(input);
        now += input.ConsumeIntegralInRange<int>(0, 20) * 0.1;
        TolvaOutput out{};
        tolva_session_handle(session, engine, call.kind, call.kind == TOLVA_INPUT_TEXT ? call.text.c_str() : nullptr,
                             call.auto_convert ? 1 : 0, call.accepts_input ? 1 : 0, now, pause,
                             call.discard ? nullptr : &out);
        if (trace) trace_call(call, now, out);
        if (!call.discard) check_output(out);
        model.observe(call, out);
        check_session(session, model);
        tolva_output_free(&out);
    }
    tolva_session_free(session);
    return 0;
}
