#ifndef TOLVA_FFI_TOLVA_H
#define TOLVA_FFI_TOLVA_H

/*
 * The C interface of the Tolva engine library.
 *
 * Strings are UTF-8 and NUL-terminated. Input strings are borrowed for the
 * duration of a call; a null pointer or text that is not valid UTF-8 reads as
 * the empty string. Every string returned is a new heap string owned by the
 * caller, to be released exactly once with tolva_string_free (or, for the two
 * strings of a TolvaOutput, with tolva_output_free). A result that would
 * contain a NUL character comes back as the empty string.
 *
 * Handles are not validated: apart from the free functions, which ignore
 * null, every function needs live handles. An engine may be shared between
 * threads; a session must be used by one thread at a time.
 *
 * No function lets an exception escape. When memory runs out inside a call,
 * the call gives its "no result": a null pointer, 0, nothing stored, or for
 * tolva_session_handle a record without replacement.
 */

#include <stdint.h>

#ifdef __cplusplus
#define TOLVA_NOEXCEPT noexcept
extern "C" {
#else
#define TOLVA_NOEXCEPT
#endif

/* Opaque handles: one conversion engine, one keystroke-buffer session. */
typedef struct TolvaEngine TolvaEngine;
typedef struct TolvaSession TolvaSession;

/* Input kinds of tolva_session_handle; any other value acts as a tick. */
enum {
    TOLVA_INPUT_TEXT = 0,
    TOLVA_INPUT_SPACE = 1,
    TOLVA_INPUT_BACKSPACE = 2,
    TOLVA_INPUT_UNDO = 3,
    TOLVA_INPUT_MANUAL_CONVERT = 4,
    TOLVA_INPUT_BOUNDARY = 5,
    TOLVA_INPUT_TICK = 6
};

/* The result of tolva_session_handle, in memory provided by the caller.
 * Without a replacement, has_replacement and delete_count are 0 and both
 * strings null. */
typedef struct TolvaOutput {
    int32_t swallow;         /* 1: the keystroke must not reach the application */
    int32_t has_replacement; /* 1: the next three fields carry an edit */
    int32_t delete_count;    /* Unicode scalar values to delete before the caret */
    char* insert;            /* text to type; owned by the caller */
    char* original;          /* the text the edit removes; owned by the caller */
} TolvaOutput;

/* Builds the engine from the engine data built into the program (or the
 * data file the build names); null when the data fails its checks or
 * memory runs out. */
TolvaEngine* tolva_engine_new(void) TOLVA_NOEXCEPT;
/* Destroys an engine; null is ignored. */
void tolva_engine_free(TolvaEngine* engine) TOLVA_NOEXCEPT;

/* The best conversion of a Zhuyin key run; null only when memory runs out. */
char* tolva_convert(const TolvaEngine* engine, const char* text) TOLVA_NOEXCEPT;
/* Coverage, syllable count and Zhuyin probability of a text; each is stored
 * only through a non-null pointer. */
void tolva_analyze(const TolvaEngine* engine, const char* text, double* coverage, int32_t* syllables,
                   double* probability) TOLVA_NOEXCEPT;
/* The text that should replace a typed buffer, or null when it should stay. */
char* tolva_replacement(const TolvaEngine* engine, const char* text) TOLVA_NOEXCEPT;
/* 1 when the text looks like Zhuyin, else 0. */
int32_t tolva_should_hold(const TolvaEngine* engine, const char* text) TOLVA_NOEXCEPT;

/* A new empty session; it holds no engine, each call is given one. */
TolvaSession* tolva_session_new(void) TOLVA_NOEXCEPT;
/* Destroys a session, its buffer and its undo record; null is ignored. */
void tolva_session_free(TolvaSession* session) TOLVA_NOEXCEPT;
/* Feeds one input. `text` is read only for TOLVA_INPUT_TEXT; flags are true
 * when non-zero; `now` and `pause_seconds` are seconds. Every field of *out
 * is overwritten without releasing earlier strings; a null `out` discards the
 * result (the session still changes). */
void tolva_session_handle(TolvaSession* session, const TolvaEngine* engine, uint32_t kind, const char* text,
                          int32_t auto_convert, int32_t accepts_input, double now, double pause_seconds,
                          TolvaOutput* out) TOLVA_NOEXCEPT;
/* A copy of the session's buffer; null only when memory runs out. */
char* tolva_session_buffer(const TolvaSession* session) TOLVA_NOEXCEPT;
/* 1 when the last conversion can be undone, else 0. */
int32_t tolva_session_can_undo(const TolvaSession* session) TOLVA_NOEXCEPT;

/* Releases the two strings of a record and sets them to null; the other
 * fields are untouched. Safe to call twice; null is ignored. */
void tolva_output_free(TolvaOutput* out) TOLVA_NOEXCEPT;
/* Releases a string returned by this interface; null is ignored. */
void tolva_string_free(char* text) TOLVA_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* TOLVA_FFI_TOLVA_H */
