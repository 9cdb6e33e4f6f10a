/*
 * Answers questions about input methods from the live fcitx5 instance and switches between them.
 * The focused field decides which method is current and which context a switch applies to; without
 * one, the instance's own current method is used. kindOf classifies by identifier alone, both for
 * the current method and for the enabled list.
 */
#include "fcitx5/fcitx5_input_methods.h"

#include <fcitx/inputmethodentry.h>
#include <fcitx/inputmethodgroup.h>
#include <fcitx/inputmethodmanager.h>

namespace tolva::fcitx5 {

// "keyboard-us" is a plain layout and "pinyin" an input method; an empty identifier is unknown.
platform::InputMethodKind Fcitx5InputMethods::kindOf(std::string_view identifier) {
    if (identifier.empty()) return platform::InputMethodKind::unknown;
    return identifier.starts_with("keyboard-") ? platform::InputMethodKind::plainLayout
                                               : platform::InputMethodKind::inputMethod;
}

std::string Fcitx5InputMethods::currentIdentifier() const {
    if (auto* inputContext = field_.inputContext()) return instance_.inputMethod(inputContext);
    return instance_.currentInputMethod();
}

platform::InputMethodKind Fcitx5InputMethods::currentKind() const { return kindOf(currentIdentifier()); }

std::vector<platform::InputMethod> Fcitx5InputMethods::enabledMethods() const {
    std::vector<platform::InputMethod> methods;
    const auto& manager = instance_.inputMethodManager();
    for (const auto& item : manager.currentGroup().inputMethodList()) {
        platform::InputMethod method;
        method.identifier = item.name();
        method.name = item.name();
        // A listed method may have no entry. It then keeps its identifier as its name and has no
        // languages.
        if (const auto* entry = manager.entry(item.name())) {
            method.name = entry->name();
            if (!entry->languageCode().empty()) method.languages.push_back(entry->languageCode());
        }
        method.kind = kindOf(method.identifier);
        methods.push_back(std::move(method));
    }
    return methods;
}

bool Fcitx5InputMethods::select(std::string_view identifier) {
    const std::string name(identifier);
    if (auto* inputContext = field_.inputContext()) {
        // The false asks for an ordinary switch, not one local to this input context.
        instance_.setCurrentInputMethod(inputContext, name, false);
    } else {
        instance_.setCurrentInputMethod(name);
    }
    // fcitx5 ignores a method outside the current group: read back.
    return currentIdentifier() == name;
}

// Observers run when noteChange is called; select does not notify them itself.
util::Subscription Fcitx5InputMethods::observeChanges(std::function<void()> observer) {
    return observers_.add(std::move(observer));
}

}  // namespace tolva::fcitx5
