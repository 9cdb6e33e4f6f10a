/*
 * Answers the monitor's questions about the desktop from role objects that the adapters hold by
 * reference, so each role must outlive its adapter. Input method kinds and focused applications
 * are translated into the monitor's own types, and focus changes reach its handler through the
 * same translation. Delayed work is handed to the main loop, while the timers it returns are kept
 * here. The choice of a Chinese input method stands apart and depends only on the list passed in.
 */
#include "cli/roles_desktop_services.h"

#include <algorithm>
#include <cctype>

#include "util/observers.h"

namespace tolva::cli {
namespace {

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, which bytes outside ASCII can have as plain
    // char, so each one goes through unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Carries the subscription inside the observation handed to the caller, so that both end together.
class FocusObservation final : public platform::Observation {
public:
    explicit FocusObservation(util::Subscription subscription) : subscription_(std::move(subscription)) {}

private:
    util::Subscription subscription_;
};

}  // namespace

platform::InputSourceKind InputMethodSourceProbe::currentKeyboardSourceKind() const {
    switch (methods_.currentKind()) {
        case platform::InputMethodKind::plainLayout: return platform::InputSourceKind::keyboardLayout;
        case platform::InputMethodKind::inputMethod: return platform::InputSourceKind::inputMethod;
        case platform::InputMethodKind::unknown: return platform::InputSourceKind::none;
    }
    // Reached only for a value outside the enumerators. Without a default label, compilers can
    // warn when a kind is added and not handled above.
    return platform::InputSourceKind::none;
}

std::optional<platform::RunningApplication> FocusWorkspace::applicationOf(
    const std::optional<platform::FocusedApplication>& focused) {
    if (!focused) return std::nullopt;
    platform::RunningApplication application;
    // An empty identifier is not copied, so bundleIdentifier keeps its default instead of becoming
    // an empty name.
    if (!focused->identifier.empty()) application.bundleIdentifier = focused->identifier;
    application.localizedName = focused->name;
    application.processIdentifier = focused->processId;
    return application;
}

std::optional<platform::RunningApplication> FocusWorkspace::frontmostApplication() const {
    return applicationOf(focus_.focusedApplication());
}

std::unique_ptr<platform::Observation> FocusWorkspace::observeActivations(ActivationHandler onActivate) {
    // The handler also runs when no application has the focus and then receives an empty optional.
    return std::make_unique<FocusObservation>(focus_.observeFocus(
        [onActivate = std::move(onActivate)](const auto& focused) { onActivate(applicationOf(focused)); }));
}

void LoopMainQueue::asyncAfter(double seconds, std::function<void()> work) {
    // Timers that have ended are cleared out on the next call, so the list does not grow with
    // every delay ever asked for.
    std::erase_if(timers_, [](const auto& timer) { return !timer->isActive(); });
    timers_.push_back(loop_.after(seconds, std::move(work)));
}

std::optional<std::string> chineseInputMethod(const std::vector<platform::InputMethod>& methods) {
    std::optional<std::string> traditional, chinese;
    for (const platform::InputMethod& method : methods) {
        if (method.kind == platform::InputMethodKind::plainLayout) continue;
        const std::string id = lower(method.identifier);
        bool isChinese = id.find("zhuyin") != std::string::npos || id.find("bopomofo") != std::string::npos ||
                         id.find("chewing") != std::string::npos;
        // A match by name ends the search at once, even when a traditional method was found
        // earlier. Given a zh_CN method, a zh_TW method and then "chewing", the result is
        // "chewing"; without the last, it is the zh_TW one.
        if (isChinese) return method.identifier;
        bool isTraditional = false;
        for (const std::string& language : method.languages) {
            const std::string code = lower(language);
            if (code.rfind("zh", 0) == 0) isChinese = true;
            if (code == "zh_tw" || code == "zh_hk" || code == "zh-tw" || code == "zh-hk" ||
                code.find("hant") != std::string::npos)
                isTraditional = true;
        }
        // A "hant" code that does not start with "zh" sets isTraditional alone, and such a method
        // is passed over here.
        if (!isChinese) continue;
        if (isTraditional && !traditional) traditional = method.identifier;
        if (!chinese) chinese = method.identifier;
    }
    return traditional ? traditional : chinese;
}

}  // namespace tolva::cli
