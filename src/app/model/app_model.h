#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/model/observers.h"
#include "platform/main_loop.h"

namespace tolva::app {

class EventMonitor;
class SettingsStore;

// The published properties of the app model, as named to its observers.
enum class AppModelProperty {
    autoConvert,
    pauseOnIdle,
    pauseSeconds,
    switchToChineseIME,
    openAtLogin,
    isTrusted,
    isTapRunning,
    isLive,
    imeBlocked,
    canUndo,
    feedback,
    feedbackIsError,
};

// The one observable object the views read: the settings as the switches show them, the health of
// the keyboard monitor, whether an undo is possible, and the feedback of the last command. Every
// write of a published property notifies the observers, changed or not, so a view redraws whenever
// the model is refreshed. Views reach the commands through the shell's ShellActions.
class AppModel : public std::enable_shared_from_this<AppModel> {
    struct Passkey {};

public:
    // How long a feedback text stays before it is cleared.
    static constexpr double kFeedbackSeconds = 2.4;

    // The feedback is cleared on the main loop, which must outlive the model; the shell's
    // controller tells the rest with refresh().
    static std::shared_ptr<AppModel> make(platform::MainLoop& loop);
    AppModel(Passkey, platform::MainLoop& loop);
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    bool autoConvert() const { return autoConvert_; }
    bool pauseOnIdle() const { return pauseOnIdle_; }
    double pauseSeconds() const { return pauseSeconds_; }
    bool switchToChineseIME() const { return switchToChineseIME_; }
    bool openAtLogin() const { return openAtLogin_; }
    bool isTrusted() const { return isTrusted_; }
    bool isTapRunning() const { return isTapRunning_; }
    bool isLive() const { return isLive_; }
    bool imeBlocked() const { return imeBlocked_; }
    bool canUndo() const { return canUndo_; }
    const std::optional<std::string>& feedback() const { return feedback_; }
    bool feedbackIsError() const { return feedbackIsError_; }

    void setAutoConvert(bool value) { publish(autoConvert_, value, AppModelProperty::autoConvert); }
    void setPauseOnIdle(bool value) { publish(pauseOnIdle_, value, AppModelProperty::pauseOnIdle); }
    void setPauseSeconds(double value) { publish(pauseSeconds_, value, AppModelProperty::pauseSeconds); }
    void setSwitchToChineseIME(bool value) {
        publish(switchToChineseIME_, value, AppModelProperty::switchToChineseIME);
    }
    void setOpenAtLogin(bool value) { publish(openAtLogin_, value, AppModelProperty::openAtLogin); }
    void setCanUndo(bool value) { publish(canUndo_, value, AppModelProperty::canUndo); }

    // Calls the observer after every write of a published property, with the property written.
    [[nodiscard]] Subscription observe(std::function<void(AppModelProperty)> observer) {
        return observers_.add(std::move(observer));
    }

    // What the shell controller read from the desktop and its parts.
    struct ShellState {
        bool ready = false;  // the desktop lets the monitor run (published as isTrusted)
        const EventMonitor* monitor = nullptr;
        const SettingsStore* settings = nullptr;  // the settings are kept when null
        bool openAtLogin = false;
    };
    // Sets every published property except the feedback from that state.
    void refresh(const ShellState& state);

    // Shows a command's outcome: sets the text and the error flag and clears the text 2.4 s later on
    // the main loop. A newer call cancels the pending clearing, so its text stays a full 2.4 s.
    // The flag is left as it is when the text is cleared.
    void showFeedback(std::string text, bool error);
    // Whether a clearing of the feedback is scheduled and not cancelled.
    bool hasPendingFeedbackClearing() const { return feedbackWork_.has_value(); }

private:
    template <typename T>
    void publish(T& field, T value, AppModelProperty property) {
        field = std::move(value);
        observers_.notify(property);
    }

    platform::MainLoop& loop_;
    std::unique_ptr<platform::Timer> feedbackTimer_;
    bool autoConvert_ = true;
    bool pauseOnIdle_ = false;
    double pauseSeconds_ = 0.7;
    bool switchToChineseIME_ = true;
    bool openAtLogin_ = false;
    bool isTrusted_ = false;
    bool isTapRunning_ = false;
    bool isLive_ = false;
    bool imeBlocked_ = false;
    bool canUndo_ = false;
    std::optional<std::string> feedback_;
    bool feedbackIsError_ = false;
    // The scheduled clearing, by the number of the showFeedback call that scheduled it.
    std::optional<std::uint64_t> feedbackWork_;
    std::uint64_t feedbackCalls_ = 0;
    ObserverList<AppModelProperty> observers_;
};

}  // namespace tolva::app
