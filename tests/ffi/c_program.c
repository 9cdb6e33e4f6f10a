/* A C program against the C interface: converts a double-space run, undoes
 * it, and checks the results. Exit status 0 when every check holds. */
#include <stdio.h>
#include <string.h>

#include "ffi/tolva.h"

/* Failures are counted rather than ending the program, so one run reports each check that fails. */
static int failures = 0;

static void check(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

int main(void) {
    TolvaEngine* engine = tolva_engine_new();
    TolvaSession* session;
    /* Starts zeroed with null pointers and is reused for each call, so strings in it must be freed
       before the next edit overwrites them. */
    TolvaOutput out = {0, 0, 0, NULL, NULL};
    const char* keys = "su3cl3";
    /* The second byte stays 0, so writing key[0] always leaves a valid one-character string. */
    char key[2] = {0, 0};
    char* converted;
    char* buffer;
    double coverage = 0.0;
    double probability = 0.0;
    int32_t syllables = 0;
    size_t i;

    if (engine == NULL) {
        fprintf(stderr, "failed: tolva_engine_new\n");
        return 1;
    }
    /* Kept until the end, because the session's own conversion is compared with it further down. */
    converted = tolva_convert(engine, keys);
    check(converted != NULL && converted[0] != '\0', "tolva_convert gives text");
    tolva_analyze(engine, keys, &coverage, &syllables, &probability);
    check(syllables == 2 && coverage == 1.0, "tolva_analyze");
    check(tolva_should_hold(engine, keys) == 1, "tolva_should_hold");

    session = tolva_session_new();
    for (i = 0; i < strlen(keys); ++i) {
        key[0] = keys[i];
        tolva_session_handle(session, engine, TOLVA_INPUT_TEXT, key, 1, 1, 1.0, 0.0, &out);
        check(out.swallow == 0 && out.has_replacement == 0, "a key passes through");
    }
    tolva_session_handle(session, engine, TOLVA_INPUT_SPACE, NULL, 1, 1, 1.0, 0.0, &out);
    buffer = tolva_session_buffer(session);
    check(strcmp(buffer, "su3cl3 ") == 0, "the first space is appended");
    tolva_string_free(buffer);

    tolva_session_handle(session, engine, TOLVA_INPUT_SPACE, NULL, 1, 1, 1.0, 0.0, &out);
    /* Seven characters are deleted: the six keys and the first space. The second space is
       swallowed, never reaches the field and so is not counted. */
    check(out.swallow == 1 && out.has_replacement == 1 && out.delete_count == 7, "the second space converts");
    check(out.insert != NULL && strcmp(out.insert, converted) == 0, "insert is the conversion");
    check(out.original != NULL && strcmp(out.original, "su3cl3 ") == 0, "original is the typed text");
    check(tolva_session_can_undo(session) == 1, "undo is possible");
    tolva_output_free(&out);
    /* Freeing the same struct again must be harmless, so the first call has to leave no stale
       pointers behind. The struct then serves the undo. */
    tolva_output_free(&out);

    tolva_session_handle(session, engine, TOLVA_INPUT_UNDO, NULL, 1, 1, 2.0, 0.0, &out);
    check(out.swallow == 1 && out.has_replacement == 1, "undo gives an edit");
    /* The first space comes back along with the keys, since the undo restores the whole text that
       was replaced. */
    check(out.insert != NULL && strcmp(out.insert, "su3cl3 ") == 0, "undo types the keys again");
    tolva_output_free(&out);

    tolva_string_free(converted);
    tolva_session_free(session);
    tolva_engine_free(engine);
    if (failures == 0) printf("c program: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
