/*
 * Rewrites the shared file only when the focus state differs from the last one written, and
 * withdraws it on destruction.
 */
#include "fcitx5/handled_field_publisher.h"

namespace tolva::fcitx5 {

HandledFieldPublisher::~HandledFieldPublisher() {
    if (file_) file_->withdraw();
}

void HandledFieldPublisher::publish(const FocusedField& field) {
    if (!file_) return;
    linux_host::HandledField now;
    now.modulePid = modulePid_;
    if (const auto* inputContext = field.inputContext()) {
        now.focused = true;
        now.program = inputContext->program();
    }
    if (last_ == now) return;
    // Remembered only on success, so a failed write is retried by the next call even if nothing
    // changed.
    if (file_->publish(now)) last_ = now;
}

}  // namespace tolva::fcitx5
