/*
 * Replaces text before the caret in the focused fcitx5 field. apply picks a mechanism from the
 * field's capabilities and frontend, deletes and inserts with it, and then sends the key that
 * should follow, if there is one. The edit happens at once, while its result reaches the caller
 * later through the main loop.
 */
#include "fcitx5/field_text_output.h"

#include <fcitx-utils/keysym.h>

#include "fcitx5/key_translation.h"
#include "fcitx5/output_mechanism.h"

namespace tolva::fcitx5 {
namespace {

constexpr char kDelete = '\x7f';

platform::EditResult failed(std::string detail) { return {platform::EditOutcome::failed, std::move(detail)}; }

}  // namespace

void FieldTextOutput::replaceBeforeCaret(const platform::TextEdit& edit, Completion done) {
    const platform::EditResult result = apply(edit);
    // pending_ counts edits whose completion has not run. It drops before `done` is called, so the
    // callback does not see its own edit as pending.
    ++pending_;
    loop_.post([this, result, done = std::move(done)] {
        --pending_;
        if (done) done(result);
    });
}

platform::EditResult FieldTextOutput::apply(const platform::TextEdit& edit) {
    auto* inputContext = field_.inputContext();
    if (!inputContext) return failed("skip=no-field");
    if (field_.isPassword()) return failed("skip=password-field");
    const auto mechanism = outputMechanismFor(inputContext->capabilityFlags(), inputContext->frontend());
    const int count = static_cast<int>(edit.deleteCount);
    switch (mechanism) {
        case OutputMechanism::none: return failed(std::string(kNoMechanismReason));
        case OutputMechanism::surroundingText:
            // The range starts `count` characters before the caret: deleting 3 means offset -3 and
            // size 3.
            if (count > 0) inputContext->deleteSurroundingText(-count, static_cast<unsigned>(count));
            if (!edit.insert.empty()) inputContext->commitString(edit.insert);
            break;
        case OutputMechanism::deleteCharacters: {
            // The deletions travel as characters ahead of the new text in a single commit, which
            // keeps their order: deleting 2 and inserting "ab" commits two kDelete and then "ab".
            std::string text(edit.deleteCount, kDelete);
            text += edit.insert;
            if (!text.empty()) inputContext->commitString(text);
            break;
        }
    }
    // The key being handled is let through if possible; otherwise a press and a release are
    // forwarded. The text edit has already been issued by now, so a failure here concerns the key
    // alone.
    if (edit.thenKey && !keys_.passCurrentKeyAfterEdit(*edit.thenKey)) {
        const fcitx::Key key = fcitxKeyFor(*edit.thenKey);
        if (key.sym() == FcitxKey_None) return failed("skip=key-not-sent");
        inputContext->forwardKey(key, false);
        inputContext->forwardKey(key, true);
    }
    return {};
}

}  // namespace tolva::fcitx5
