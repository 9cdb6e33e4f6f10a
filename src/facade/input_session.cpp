/*
 * Carries keyboard input to a C session and brings the result back as C++ values. The handle sits
 * in a shared Box, so copies of an InputSession act on the same buffer and undo state. handle
 * flattens the input and settings into plain arguments, and then moves any replacement out of the
 * C record before releasing it.
 */
#include "facade/input_session.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "facade/c_text.h"
#include "ffi/tolva.h"

namespace tolva {

using facade_detail::take_string;

// The one owner of a session handle; the last InputSession copy frees it.
struct InputSession::Box {
    TolvaSession* pointer;

    Box() : pointer(tolva_session_new()) {
        // Stopping here lets the other methods use the handle without a null check.
        if (pointer == nullptr) {
            std::fputs("tolva: could not create an input session\n", stderr);
            std::abort();
        }
    }
    ~Box() { tolva_session_free(pointer); }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
};

InputSession::InputSession() : box(std::make_shared<Box>()) {}

std::string InputSession::buffer() const { return take_string(tolva_session_buffer(box->pointer)); }

bool InputSession::canUndo() const { return tolva_session_can_undo(box->pointer) != 0; }

InputResult InputSession::handle(const Input& input, double now, const ConvertSettings& settings,
                                 const Engine& engine) {
    // Text alone carries characters; the other kinds pass an empty string. The pointer refers into
    // `input`, which outlives the call.
    const auto* typed = std::get_if<Input::Text>(&input.kind);
    const char* text = typed != nullptr ? typed->text.c_str() : "";

    TolvaOutput record{};
    tolva_session_handle(box->pointer, engine.pointer(), input.code(), text, settings.autoConvert ? 1 : 0,
                         settings.acceptsInput ? 1 : 0, now, settings.pauseSeconds, &record);

    InputResult result;
    result.swallow = record.swallow != 0;
    if (record.has_replacement != 0) {
        Replacement replacement;
        replacement.deleteCount = static_cast<std::int32_t>(record.delete_count);
        replacement.insert = take_string(record.insert);
        replacement.original = take_string(record.original);
        // take_string has already freed both strings, so the record must not still point to them
        // when tolva_output_free receives it.
        record.insert = nullptr;
        record.original = nullptr;
        result.replacement = std::move(replacement);
    }
    tolva_output_free(&record);
    return result;
}

}  // namespace tolva
