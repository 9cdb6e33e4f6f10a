#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/observers.h"
#include "app/model/settings_store.h"

namespace tolva::app {

// The editor of the exclusion list ("tolva.excludedBundleIDs"): a small window with a hint, a
// plain-text area holding one application identifier per line, and the buttons "加入目前的 App",
// "儲存" and "關閉". Made once on first use and kept, hidden between uses. Only save() stores;
// the text area holds the edits until then (a window toolkit binds it through text()/setText()).
class ExclusionEditor {
public:
    static constexpr std::string_view kTitle = "不要轉換的 App";
    static constexpr std::string_view kHint =
        "一行一個 App 識別名稱（X11 視窗類別，例如 XTerm）。這些 App 裡 Tolva 不會動按鍵。";
    static constexpr std::string_view kAddFrontTitle = "加入目前的 App";
    static constexpr std::string_view kSaveTitle = "儲存";
    static constexpr std::string_view kCloseTitle = "關閉";
    static constexpr double kContentWidth = 440;
    static constexpr double kContentHeight = 320;

    // The identifier of the application "加入目前的 App" adds, read at each show(); none when unknown.
    using FrontIdentifier = std::function<std::optional<std::string>()>;
    // Shows nothing yet. The store must outlive the editor.
    ExclusionEditor(SettingsStore& settings, FrontIdentifier frontIdentifier);

    // Remembers the application to offer, fills the text area from the stored list, replacing any
    // unsaved text, and marks the window up (the window toolkit brings it up as the key window).
    void show();
    // Adds the remembered application as a new last line, unless there is none, it is this
    // application, or a line already holds it. Stores nothing.
    void addFront();
    // Stores the lines of the text area (comments, blanks and repeats left out) and hides the window.
    void save();
    // Hides the window; the text area keeps its text until the next show().
    void close();

    const std::string& text() const { return text_; }
    // What the user typed or pasted.
    void setText(std::string text);
    bool isVisible() const { return visible_; }
    bool isKey() const { return key_; }
    const std::optional<std::string>& pendingFront() const { return pendingFront_; }

    // Called after the text or the window's visibility changed through the editor's own actions.
    [[nodiscard]] Subscription observe(std::function<void()> observer) { return observers_.add(std::move(observer)); }

private:
    void hide();

    SettingsStore& settings_;
    FrontIdentifier frontIdentifier_;
    std::string text_;
    std::optional<std::string> pendingFront_;
    bool visible_ = false;
    bool key_ = false;
    ObserverList<> observers_;
};

}  // namespace tolva::app
