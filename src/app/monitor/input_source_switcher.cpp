#include "app/monitor/input_source_switcher.h"

#include <algorithm>
#include <array>

#include "app/model/bundle_identity.h"

namespace tolva::app {

using platform::InputSourceDescriptor;
using platform::InputSourceService;
using platform::RunningApplication;

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Containment ignoring letter case. Source ids and the words looked for are ASCII.
bool containsIgnoringCase(std::string_view text, std::string_view word) {
    const auto found = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                   [](char a, char b) { return asciiLower(a) == asciiLower(b); });
    return found != text.end() || word.empty();
}

template <std::size_t N>
bool containsAnyIgnoringCase(std::string_view text, const std::array<std::string_view, N>& words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return containsIgnoringCase(text, word); });
}

template <std::size_t N>
bool containsAny(std::string_view text, const std::array<std::string_view, N>& words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

constexpr std::array<std::string_view, 4> kChineseIdWords = {"zhuyin", "bopomofo", "TCIM", "TYIM"};
constexpr std::array<std::string_view, 2> kZhuyinIdWords = {"Zhuyin", "Bopomofo"};
constexpr std::array<std::string_view, 3> kTraditionalIdWords = {"TCIM", "TYIM", "Hant"};

bool isChinese(const std::string& id, const std::vector<std::string>& languages) {
    const bool chineseLanguage = std::any_of(languages.begin(), languages.end(),
                                             [](const std::string& lang) { return lang.starts_with("zh"); });
    return chineseLanguage || containsAnyIgnoringCase(id, kChineseIdWords);
}

bool isTraditional(const std::string& id, const std::vector<std::string>& languages) {
    const bool traditionalLanguage =
        std::any_of(languages.begin(), languages.end(), [](const std::string& lang) {
            return lang.starts_with("zh-Hant") || lang == "zh-TW" || lang == "zh-HK";
        });
    return traditionalLanguage || containsAny(id, kTraditionalIdWords);
}

}  // namespace

std::optional<InputSourceDescriptor> InputSourceSwitcher::switchToChinese(
    InputSourceService& service, platform::MainQueue& mainQueue, const std::optional<RunningApplication>& restore) {
    const auto source = findChineseSource(service);
    if (!source) return std::nullopt;
    std::optional<InputSourceDescriptor> before = service.currentKeyboardInputSource();
    const bool cjkv = isCJKV(*source);
    if (cjkv && selectInFocusedApp(service, *source)) return before;
    service.selectInputSource(*source);
    if (cjkv) pulseFocusToEngageIME(service, mainQueue, restore);
    return before;
}

void InputSourceSwitcher::returnToPlainLayout(InputSourceService& service,
                                              const std::optional<InputSourceDescriptor>& before) {
    const auto isPlainLayout = [](const InputSourceDescriptor& source) {
        return source.category == platform::kKeyboardInputSourceCategory &&
               source.type == platform::kKeyboardLayoutType && source.selectCapable != false;
    };
    if (const auto current = service.currentKeyboardInputSource(); current && isPlainLayout(*current)) return;
    if (before && isPlainLayout(*before)) {
        service.selectInputSource(*before);
        return;
    }
    const auto sources = service.enabledInputSources();
    if (!sources) return;
    const auto plain = std::find_if(sources->begin(), sources->end(), isPlainLayout);
    if (plain != sources->end()) service.selectInputSource(*plain);
}

std::optional<InputSourceDescriptor> InputSourceSwitcher::findChineseSource(InputSourceService& service) {
    const auto sources = service.enabledInputSources();
    if (!sources || sources->empty()) return std::nullopt;

    std::optional<InputSourceDescriptor> traditional;
    std::optional<InputSourceDescriptor> chinese;
    for (const auto& source : *sources) {
        if (source.category != platform::kKeyboardInputSourceCategory) continue;
        if (source.selectCapable == false) continue;  // an absent flag lets the source pass
        if (!source.id) continue;
        const auto langs = languages(source);
        if (!isChinese(*source.id, langs)) continue;
        if (containsAnyIgnoringCase(*source.id, kZhuyinIdWords)) return source;
        if (isTraditional(*source.id, langs) && !traditional) traditional = source;
        if (!chinese) chinese = source;
    }
    return traditional ? traditional : chinese;
}

bool InputSourceSwitcher::isCJKV(const InputSourceDescriptor& source) {
    const auto langs = languages(source);
    return std::any_of(langs.begin(), langs.end(), [](const std::string& lang) {
        return lang.starts_with("zh") || lang == "ja" || lang == "ko" || lang == "vi";
    });
}

std::vector<std::string> InputSourceSwitcher::languages(const InputSourceDescriptor& source) {
    return source.languages.value_or(std::vector<std::string>{});
}

std::optional<platform::ProcessId> InputSourceSwitcher::keyFocusPID(InputSourceService& service) {
    if (!service.hasKeyFocusFunctions()) return std::nullopt;
    const auto focus = service.keyFocusProcess();
    if (focus.status != 0) return std::nullopt;
    const auto answer = service.processId(focus.process);
    if (answer.status != 0 || answer.pid <= 0) return std::nullopt;
    return answer.pid;
}

bool InputSourceSwitcher::selectInFocusedApp(InputSourceService& service,
                                             const InputSourceDescriptor& source) {
    if (!service.hasTextServicesFunctions()) return false;
    const auto pid = keyFocusPID(service);
    if (!pid) return false;
    auto flat = service.flattenInputSource(source);
    if (!flat) return false;

    platform::TextServicesRequest request;
    request.pid = *pid;
    request.portName = platform::kTextServicesPortName;
    request.messageId = platform::kSelectInputSourceMessageId;
    request.entryKey = platform::kSelectedInputSourceKey;
    request.entryValue = std::move(*flat);
    request.sendTimeoutSeconds = kRequestTimeoutSeconds;
    request.receiveTimeoutSeconds = kRequestTimeoutSeconds;
    const auto exchange = service.sendTextServicesRequest(request);
    if (exchange.stage != platform::TextServicesExchange::Stage::sent || exchange.sendStatus != 0)
        return false;

    // Only an explicit non-zero error code in a readable reply counts as a refusal.
    const auto& reply = exchange.reply;
    if (reply.body != platform::TextServicesReply::Body::dictionary) return true;
    const auto entry = reply.entries.find(std::string(platform::kReplyErrorKey));
    if (entry == reply.entries.end() || !entry->second) return true;
    return *entry->second == 0;
}

void InputSourceSwitcher::pulseFocusToEngageIME(InputSourceService& service, platform::MainQueue& mainQueue,
                                                const std::optional<RunningApplication>& restore) {
    if (!service.hasEngageWindow()) service.createEngageWindow(platform::EngageWindowStyle{});
    service.showEngageWindow();
    service.activateThisApplication();
    mainQueue.asyncAfter(kPulseSeconds, [&service, restore] {
        service.orderOutEngageWindow();
        if (!restore || service.isTerminated(*restore)) return;
        if (restore->bundleIdentifier == kOwnBundleIdentifier) return;  // no identifier: activated as well
        service.activate(*restore);
    });
}

}  // namespace tolva::app
