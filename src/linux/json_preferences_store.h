#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/preferences_store.h"

namespace tolva::linux_host {

// The preferences store as one JSON object in a file (by default
// $XDG_CONFIG_HOME/tolva/settings.json). JSON booleans, integers, reals, texts and arrays map to the
// value kinds one to one; other JSON values read as absent but are kept when the file is rewritten.
//
// Every access compares the file's identity (inode, size, modification time) with the one last read
// and reads it again when it changed, so edits by another process are seen. Every write re-reads the
// file under an exclusive lock on its folder, changes the one key and replaces the file atomically
// (mode 0600, flushed to disk). A file that cannot be read or is not a JSON object reads as empty
// (all defaults); before the first write replaces it, a copy is kept beside it
// (settings.json.corrupt-YYYYMMDD-HHMMSS), and both facts are reported once on the diagnostics
// stream. If no copy can be made, the write fails and the file stays as it is. A file larger than
// kMaxFileBytes or nested deeper than kMaxDepth counts as unusable in the same way, so that no
// file can make reading slow or exhaust the stack; a change that would make the file too large is
// refused. The file is written with one line per key and each value compact.
//
// In a folder of the user's own (not writable by other users), the file may be a symbolic link to
// a file of the user's, as dotfile managers make it: it is read through the link, and a write
// replaces the target atomically, so the link stays a link. Elsewhere a link is never followed.
class JsonPreferencesStore final : public platform::PreferencesStore {
public:
    static constexpr std::string_view kFolderName = "tolva";
    static constexpr std::string_view kFileName = "settings.json";
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    static constexpr int kMaxDepth = 64;  // the settings themselves need 2

    // The settings file of the current user: $XDG_CONFIG_HOME/tolva/settings.json when that variable
    // holds an absolute path, else $HOME/.config/tolva/settings.json (the home folder from the user
    // database when HOME is unset); nothing when no home folder is known.
    static std::optional<std::string> defaultPath();

    // `diagnostics` (standard error by default) receives the reports about an unusable file; it must
    // outlive the store.
    explicit JsonPreferencesStore(std::string path, std::ostream* diagnostics = nullptr);
    ~JsonPreferencesStore() override;
    JsonPreferencesStore(const JsonPreferencesStore&) = delete;
    JsonPreferencesStore& operator=(const JsonPreferencesStore&) = delete;

    std::optional<platform::PreferenceValue> object(std::string_view key) const override;
    bool set(std::string_view key, const platform::PreferenceValue& value) override;
    bool remove(std::string_view key) override;

    const std::string& path() const;
    // Why the last failed write failed; empty after a successful one.
    std::string lastError() const;
    // The value under the key written as compact JSON, also for kinds that object() does not read.
    std::optional<std::string> rawJson(std::string_view key) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tolva::linux_host
