/*
 * Chooses a Chinese input method among the enabled ones, switches to it, and later brings a plain
 * keyboard layout back. The two switching functions are a pair: switchToChinese() hands back the
 * identifier that was current, and the caller keeps it and passes it to returnToPlainLayout(). No
 * state is held here; everything is read afresh from the InputMethodControl on each call.
 */
#include "app/monitor/input_source_switcher.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tolva::app::InputSourceSwitcher {
namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Containment ignoring letter case. Identifiers and the words looked for are ASCII.
bool containsIgnoringCase(std::string_view text, std::string_view word) {
    const auto found = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                   [](char a, char b) { return asciiLower(a) == asciiLower(b); });
    // An empty word counts as found even in empty text, where the search result equals end().
    return found != text.end() || word.empty();
}

template <std::size_t N>
bool containsAnyIgnoringCase(std::string_view text, const std::array<std::string_view, N>& words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return containsIgnoringCase(text, word); });
}

constexpr std::array<std::string_view, 3> kZhuyinIdWords = {"zhuyin", "bopomofo", "chewing"};
constexpr std::array<std::string_view, 5> kChineseIdWords = {"zhuyin", "bopomofo", "chewing", "TCIM", "TYIM"};
// Unlike the other two lists, this one is matched with case taken into account, in
// isTraditional().
constexpr std::array<std::string_view, 3> kTraditionalIdWords = {"TCIM", "TYIM", "Hant"};

// Language codes come as "zh_TW" (fcitx5, IBus) or "zh-TW" (BCP 47).
bool isTraditionalLanguage(std::string_view language) {
    // Script tags match as prefixes, so "zh-Hant-TW" passes; region forms must match exactly.
    return language.starts_with("zh-Hant") || language.starts_with("zh_Hant") || language == "zh-TW" ||
           language == "zh_TW" || language == "zh-HK" || language == "zh_HK";
}

bool isChinese(const platform::InputMethod& method) {
    // Any code beginning with "zh" is enough; the identifier words catch methods that report no
    // such language.
    const bool chineseLanguage = std::any_of(method.languages.begin(), method.languages.end(),
                                             [](const std::string& language) { return language.starts_with("zh"); });
    return chineseLanguage || containsAnyIgnoringCase(method.identifier, kChineseIdWords);
}

bool isTraditional(const platform::InputMethod& method) {
    return std::any_of(method.languages.begin(), method.languages.end(),
                       [](const std::string& language) { return isTraditionalLanguage(language); }) ||
           std::any_of(kTraditionalIdWords.begin(), kTraditionalIdWords.end(),
                       [&](std::string_view word) { return method.identifier.find(word) != std::string::npos; });
}

}  // namespace

// Preference order: the first method with a Zhuyin word in its identifier, then the first
// traditional one, then the first Chinese one. With a "zh_CN" method listed before a "zh_TW" one
// and no Zhuyin word in either, the second is returned.
std::optional<platform::InputMethod> findChineseMethod(const std::vector<platform::InputMethod>& methods) {
    std::optional<platform::InputMethod> traditional;
    std::optional<platform::InputMethod> chinese;
    for (const auto& method : methods) {
        if (method.kind == platform::InputMethodKind::plainLayout || method.identifier.empty()) continue;
        if (!isChinese(method)) continue;
        // Returns at once, even if a traditional method was noted earlier in the list.
        if (containsAnyIgnoringCase(method.identifier, kZhuyinIdWords)) return method;
        if (isTraditional(method) && !traditional) traditional = method;
        if (!chinese) chinese = method;
    }
    return traditional ? traditional : chinese;
}

// A value comes back only when the current method really changed. With nothing returned,
// scheduleInputSourceSwitch() leaves its remembered identifier as it was.
std::optional<std::string> switchToChinese(platform::InputMethodControl& methods) {
    const auto method = findChineseMethod(methods.enabledMethods());
    if (!method) return std::nullopt;
    // Read before select(), which replaces the current method.
    std::string before = methods.currentIdentifier();
    if (before == method->identifier || !methods.select(method->identifier)) return std::nullopt;
    return before;
}

void returnToPlainLayout(platform::InputMethodControl& methods, const std::optional<std::string>& before) {
    // With a plain layout already current, the user's choice is left alone.
    if (methods.currentKind() != platform::InputMethodKind::inputMethod) return;
    const std::vector<platform::InputMethod> enabled = methods.enabledMethods();
    const auto isPlain = [](const platform::InputMethod& method) {
        return method.kind == platform::InputMethodKind::plainLayout;
    };
    if (before) {
        const auto previous = std::find_if(enabled.begin(), enabled.end(), [&](const platform::InputMethod& method) {
            return method.identifier == *before;
        });
        // Falls through to the first enabled plain layout when the earlier method is no longer
        // enabled, is not a plain layout or cannot be selected.
        if (previous != enabled.end() && isPlain(*previous) && methods.select(previous->identifier)) return;
    }
    const auto plain = std::find_if(enabled.begin(), enabled.end(), isPlain);
    // No result is reported; applyUndo() checks typingRawKeys() again afterwards.
    if (plain != enabled.end()) methods.select(plain->identifier);
}

}  // namespace tolva::app::InputSourceSwitcher
