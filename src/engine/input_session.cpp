#include "engine/input_session.h"

#include <algorithm>
#include <utility>

#include "engine/grapheme_clusters.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

constexpr bool is_continuation_byte(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// Byte offset where the last `count` characters of `text` begin (0 when the
// text is shorter).
std::size_t start_of_last_chars(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = text.size(); i > 0; --i) {
        if (!is_continuation_byte(text[i - 1]) && ++seen == count) return i - 1;
    }
    return 0;
}

}  // namespace

InputResult InputSession::handle(const Input& input, const ConvertSettings& settings, const Engine& engine,
                                 double now) {
    const ReplacementPlanner plan = [&engine](std::string_view buffer) { return engine.replacement(buffer); };
    return handle(input, settings, plan, now);
}

InputResult InputSession::handle(const Input& input, const ConvertSettings& settings, const ReplacementPlanner& plan,
                                 double now) {
    if (!settings.acceptsInput) {
        buffer_.clear();
        forget_undo();
        return {};
    }
    switch (input.kind) {
        case Input::Kind::text:
            last_input_at_ = now;
            forget_undo();
            append(input.text);
            return {};
        case Input::Kind::space:
            last_input_at_ = now;
            if (settings.autoConvert && !buffer_.empty() && buffer_.back() == ' ') {
                InputResult result = commit(true, plan);
                if (result.replacement) return result;
                buffer_.clear();
            } else {
                append(" ");
            }
            // The space reaches the application behind the last conversion.
            if (last_) ++spaces_after_last_;
            return {};
        case Input::Kind::backspace:
            last_input_at_ = now;
            forget_undo();
            buffer_.erase(start_of_last_chars(buffer_, 1));
            return {};
        case Input::Kind::undo: {
            if (!last_) return {true, std::nullopt};
            // The spaces typed after the conversion stand behind it: they are
            // deleted with it and typed again behind the restored text.
            const std::string spaces(spaces_after_last_, ' ');
            Replacement reverse;
            reverse.insert = std::move(last_->original) + spaces;
            reverse.original = std::move(last_->insert) + spaces;
            reverse.deleteCount = unicode::scalar_count(reverse.original);
            forget_undo();
            buffer_.clear();
            return {true, std::move(reverse)};
        }
        case Input::Kind::manualConvert: {
            InputResult result = commit(true, plan);
            result.swallow = true;
            return result;
        }
        case Input::Kind::boundary:
            // The caret may be elsewhere now: an undo would delete text there.
            buffer_.clear();
            forget_undo();
            return {};
        case Input::Kind::tick:
            if (settings.pauseSeconds > 0 && !buffer_.empty() && now - last_input_at_ >= settings.pauseSeconds &&
                !looks_like_latin_account(buffer_)) {
                return commit(false, plan);
            }
            return {};
    }
    return {};
}

void InputSession::append(std::string_view text) {
    buffer_.append(text);
    // Keeps the last max_chars_ characters; the scan from the end stops there.
    buffer_.erase(0, start_of_last_chars(buffer_, max_chars_));
}

InputResult InputSession::commit(bool swallow, const ReplacementPlanner& plan) {
    if (buffer_.empty()) return {};
    // Delete presses remove whole characters: a buffer (or a result) with a
    // character made of several scalars, or one that may have joined the
    // character before it, cannot be replaced by counting scalars.
    if (!unicode::is_one_scalar_per_character(buffer_)) return {};
    std::optional<std::string> converted = plan(buffer_);
    if (!converted || !unicode::is_one_scalar_per_character(*converted)) return {};
    Replacement edit;
    edit.insert = std::move(*converted);
    edit.original = std::move(buffer_);
    edit.deleteCount = unicode::scalar_count(edit.original);
    buffer_.clear();
    last_ = edit;
    can_undo_ = true;
    spaces_after_last_ = 0;
    return {swallow, std::move(edit)};
}

void InputSession::forget_undo() {
    last_.reset();
    can_undo_ = false;
    spaces_after_last_ = 0;
}

}  // namespace tolva::engine
