/*
 * Wraps the C++ engine and keystroke session in C functions. Calls that take text pass it through
 * read_text, run the engine-side method, and turn the result into malloc'd strings or plain
 * numbers, with a catch-all around the work that may throw. tolva_session_handle takes the longest
 * path: input_of builds the input, the session handles it with the engine given for that call, and
 * fill writes the caller's record. The reason for a failed tolva_engine_new stays in a
 * thread-local string, which last_engine_error copies.
 */
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/engine.h"
#include "engine/input_session.h"
#include "ffi/c_strings.h"
#include "ffi/engine_error.h"
#include "ffi/tolva.h"

// The handles are the engine-side objects themselves, wrapped so that the C
// side sees only incomplete struct types.
struct TolvaEngine {
    tolva::engine::Engine engine;
};

struct TolvaSession {
    tolva::engine::InputSession session;
};

namespace {

// Kept per thread, so engines being built on two threads at once cannot overwrite each other's
// message.
thread_local std::string last_error;

using tolva::ffi::new_text;
using tolva::ffi::read_text;
using tolva::ffi::release_text;

tolva::engine::Input input_of(std::uint32_t kind, const char* text) {
    using Kind = tolva::engine::Input::Kind;
    tolva::engine::Input input;
    // The number is cast straight across, so the TOLVA_INPUT_ constants must keep the same values
    // as Input::Kind, with tick the highest. Anything above it, such as 4294967295, becomes tick
    // before the cast.
    input.kind = kind <= static_cast<std::uint32_t>(Kind::tick) ? static_cast<Kind>(kind) : Kind::tick;
    if (input.kind == Kind::text) input.text = read_text(text);
    return input;
}

void fill_nothing(TolvaOutput& out) {
    out.swallow = 0;
    out.has_replacement = 0;
    out.delete_count = 0;
    out.insert = nullptr;
    out.original = nullptr;
}

void fill(TolvaOutput& out, const tolva::engine::InputResult& result) {
    out.swallow = result.swallow ? 1 : 0;
    out.has_replacement = 0;
    out.delete_count = 0;
    out.insert = nullptr;
    out.original = nullptr;
    // Nothing has been allocated yet, so a record without an edit owns no strings.
    if (!result.replacement) return;
    // The buffer holds at most 180 characters, so the low 32 bits are the count.
    char* insert = new_text(result.replacement->insert);
    char* original = nullptr;
    // The second copy can fail after the first succeeded. The insert string is in no record yet,
    // so nobody else could release it once the exception moves on to tolva_session_handle.
    try {
        original = new_text(result.replacement->original);
    } catch (...) {
        release_text(insert);
        throw;
    }
    out.delete_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(result.replacement->deleteCount));
    // Both copies exist by now and nothing below throws, so the record receives the two strings
    // together or not at all.
    out.insert = insert;
    out.original = original;
    out.has_replacement = 1;
}

}  // namespace

std::string tolva::ffi::last_engine_error() { return last_error; }

// No exception leaves these functions: running out of memory inside one
// gives its "no result" (a null pointer, 0, nothing stored) instead.
extern "C" {

TolvaEngine* tolva_engine_new(void) noexcept {
    try {
        // Cleared first, so a success does not leave an earlier failure's text behind.
        last_error.clear();
        auto built = tolva::engine::Engine::from_embedded();
        // from_embedded gives either an engine or an error text; get_if returns null when it is
        // the text.
        auto* engine = std::get_if<tolva::engine::Engine>(&built);
        if (engine == nullptr) {
            last_error = std::get<std::string>(built);
            return nullptr;
        }
        return new TolvaEngine{std::move(*engine)};
    } catch (...) {
        last_error = "out of memory";
        return nullptr;
    }
}

void tolva_engine_free(TolvaEngine* engine) noexcept { delete engine; }

char* tolva_convert(const TolvaEngine* engine, const char* text) noexcept {
    try {
        return new_text(engine->engine.convert(read_text(text)));
    } catch (...) {
        return nullptr;
    }
}

void tolva_analyze(const TolvaEngine* engine, const char* text, double* coverage, std::int32_t* syllables,
                   double* probability) noexcept {
    try {
        // The analysis finishes before the first store, so a failure leaves all three targets as
        // the caller set them.
        const auto analysis = engine->engine.analyze(read_text(text));
        if (coverage != nullptr) *coverage = analysis.coverage;
        if (syllables != nullptr) *syllables = analysis.syllables;
        if (probability != nullptr) *probability = analysis.probability;
    } catch (...) {
    }
}

char* tolva_replacement(const TolvaEngine* engine, const char* text) noexcept {
    try {
        const auto replacement = engine->engine.replacement(read_text(text));
        return replacement ? new_text(*replacement) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

std::int32_t tolva_should_hold(const TolvaEngine* engine, const char* text) noexcept {
    try {
        return engine->engine.should_hold(read_text(text)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

TolvaSession* tolva_session_new(void) noexcept {
    try {
        return new TolvaSession{};
    } catch (...) {
        return nullptr;
    }
}

void tolva_session_free(TolvaSession* session) noexcept { delete session; }

void tolva_session_handle(TolvaSession* session, const TolvaEngine* engine, std::uint32_t kind, const char* text,
                          std::int32_t auto_convert, std::int32_t accepts_input, double now, double pause_seconds,
                          TolvaOutput* out) noexcept {
    tolva::engine::ConvertSettings settings;
    settings.autoConvert = auto_convert != 0;
    settings.pauseSeconds = pause_seconds;
    settings.acceptsInput = accepts_input != 0;
    try {
        const auto result = session->session.handle(input_of(kind, text), settings, engine->engine, now);
        if (out != nullptr) fill(*out, result);
    } catch (...) {
        // fill may have set swallow to 1 before a copy failed, so the whole record is reset: the
        // keystroke then counts as not swallowed and both strings are null.
        if (out != nullptr) fill_nothing(*out);
    }
}

char* tolva_session_buffer(const TolvaSession* session) noexcept {
    try {
        return new_text(session->session.buffer());
    } catch (...) {
        return nullptr;
    }
}

std::int32_t tolva_session_can_undo(const TolvaSession* session) noexcept {
    return session->session.can_undo() ? 1 : 0;
}

void tolva_output_free(TolvaOutput* out) noexcept {
    if (out == nullptr) return;
    release_text(out->insert);
    release_text(out->original);
    // Clearing the pointers turns a repeated call into two frees of null, which do nothing.
    out->insert = nullptr;
    out->original = nullptr;
}

void tolva_string_free(char* text) noexcept { release_text(text); }

}  // extern "C"
