#pragma once

#include <QObject>
#include <functional>

#include "app/model/app_model.h"
#include "util/observers.h"

namespace tolva::qt {

// Calls `changed` once after the model's properties were written, however many were written in the
// same turn of the event loop (a refresh writes all of them, four times a second).
class ModelWatch final : public QObject {
    Q_OBJECT

public:
    // The model must outlive the watch.
    ModelWatch(app::AppModel& model, std::function<void()> changed, QObject* parent = nullptr);

private:
    void deliver();

    std::function<void()> changed_;
    bool pending_ = false;
    util::Subscription subscription_;
};

}  // namespace tolva::qt
