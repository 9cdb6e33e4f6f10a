/*
 * Turns a burst of model notifications into one queued call: the first sets pending_ and posts
 * deliver(), and later ones return until it runs.
 */
#include "qt/model_watch.h"

namespace tolva::qt {

ModelWatch::ModelWatch(app::AppModel& model, std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    subscription_ = model.observe([this](app::AppModelProperty) {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(this, &ModelWatch::deliver, Qt::QueuedConnection);
    });
}

void ModelWatch::deliver() {
    // Cleared before the callback, so that a write made inside changed_ queues another delivery.
    pending_ = false;
    changed_();
}

}  // namespace tolva::qt
