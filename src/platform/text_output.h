#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/key_event.h"

namespace tolva::platform {

// One edit of the focused field: remove the `deleteCount` characters before the caret, type
// `insert` in their place, then press `thenKey` if given (a key the monitor kept so that it
// reaches the application after the edit, such as the Return that triggered a conversion).
// A character is what one BackSpace removes: one extended grapheme cluster.
struct TextEdit {
    std::size_t deleteCount = 0;
    std::string insert;  // UTF-8
    std::optional<KeyEvent> thenKey;
    bool operator==(const TextEdit&) const = default;
};

enum class EditOutcome {
    applied,  // every deletion and every character went out, in order
    failed,   // nothing or only part went out; `detail` says what
};

struct EditResult {
    EditOutcome outcome = EditOutcome::applied;
    std::string detail;  // empty when applied; else a short reason for the event log
    bool operator==(const EditResult&) const = default;
};

// Types into the focused application. Each backend picks its mechanism (synthesized BackSpace and
// Unicode keys; an input method's delete-surrounding-text and commit; DEL characters for clients
// without surrounding text) and its timing (an X11 backend waits until the trigger key and
// Control/Alt are released).
//
// Edits run one after another in the order requested. The keys an edit produces reach the key
// source's listener, if at all, with `own` set. `done` runs exactly once, on the main thread,
// never inside replaceBeforeCaret itself.
class TextOutput {
public:
    using Completion = std::function<void(const EditResult& result)>;

    virtual ~TextOutput() = default;

    virtual void replaceBeforeCaret(const TextEdit& edit, Completion done) = 0;
    // An edit was requested and its completion has not run yet.
    virtual bool isBusy() const = 0;

protected:
    TextOutput() = default;
};

}  // namespace tolva::platform
