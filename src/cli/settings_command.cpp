// tolva settings: list, read and change the user's settings from the shell, with the kinds, defaults
// and read rules the application uses.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/model/settings_store.h"
#include "cli/command_registry.h"
#include "cli/text_lines.h"
#include "linux/json_preferences_store.h"

namespace tolva::cli {
namespace {

using app::SettingsStore;
using linux_host::JsonPreferencesStore;

// Lets a user inspect and edit one preferences file through a small action language. runSettings
// settles the file path and the action, then either prints each row of kSettings itself or hands
// the rest to runKeyAction, which resolves the key and opens the store. The kind in a kSettings
// row decides both how a value is read and printed and which setter parses new text. Setters check
// the text in full before they write, and report a usage problem apart from a failed write through
// the exit status. Values go to standard output, while notes and errors go to standard error.
constexpr std::string_view kHelp = R"(usage: tolva settings [--file PATH] list
       tolva settings [--file PATH] get KEY
       tolva settings [--file PATH] set KEY [VALUE...]
       tolva settings [--file PATH] reset KEY

Shows and changes the settings Tolva reads from the user's settings file,
$XDG_CONFIG_HOME/tolva/settings.json (by default ~/.config/tolva/settings.json),
or the file given with --file. A running Tolva sees a change at its next key.

Keys, kinds and defaults:
  tolva.autoConvert            flag     true   convert a Zhuyin run on two
                                               spaces
  tolva.pauseOnIdle            flag     false  also convert after a pause
  tolva.pauseSeconds           seconds  0.7    length of that pause, at
                                               least 0.5
  tolva.switchToChineseIME     flag     true   switch to a Chinese input
                                               method after a conversion
  tolva.excludedBundleIDs      list     []     applications in which
                                               keystrokes are left alone
  tolva.didPromptAccessibility flag     false  the accessibility permission
                                               has been asked for once
  tolva.didBootstrapLoginItem  flag     false  the login item has been set
                                               up once

list         prints one line per key, in the order above: KEY=VALUE
get KEY      prints VALUE alone
  Values are shown as the application reads them: a missing value, or one of
  another kind, reads as the default; a pause below 0.5 reads as 0.5. A flag
  is "true" or "false", seconds a decimal number ("0.7"), a list a JSON array
  of texts (["org.gnu.emacs","com.example.Terminal"]). When the stored value
  reads differently, a note on standard error shows what is stored.
set KEY VALUE...
  flag     exactly one VALUE, "true" or "false"
  seconds  exactly one VALUE, a decimal number ("1.5"); a length below 0.5 is
           stored as 0.5, and a note says so
  list     each VALUE is one application identifier (none empties the list);
           a repeated identifier is stored once
reset KEY    removes the stored value, so that the default applies again

Exit status: 0 on success; 2 for a usage error (unknown action or key, a value
of the wrong form), with nothing changed; 1 when the settings file cannot be
found or written, with the file left as it was. A settings file that is not
valid JSON, is larger than 1048576 bytes or is nested deeper than 64 levels
reads as the defaults and is kept, as settings.json.corrupt-DATE, before the
first change replaces it; both are reported on standard error. The file may be
a symbolic link (as dotfile managers make it) to a file of yours when both sit
in folders that no other user can write to: it is read through the link, and a
change replaces the target, so the link stays a link.

  $ tolva settings set tolva.pauseOnIdle true
  $ tolva settings set tolva.pauseSeconds 1.5
  $ tolva settings set tolva.excludedBundleIDs org.gnu.emacs com.example.Term
  $ tolva settings get tolva.pauseSeconds
  1.5
)";

// flag and looseFlag are set and checked alike and differ in effectiveValue alone, where looseFlag
// uses the plain boolean read instead of a typed accessor. A new kind needs a case in
// effectiveValue, storedValueReadDifferently and setSetting.
enum class SettingKind { flag, looseFlag, seconds, identifiers };

// One row of kSettings. The key is a view and owns nothing, so it must point at text that lives as
// long as the program, as the SettingsStore constants do.
struct Setting {
    std::string_view key;
    SettingKind kind;
};

// In the order of the help text. The two one-time flags have no typed accessor; the application
// reads them with the store's plain boolean read.
constexpr Setting kSettings[] = {
    {SettingsStore::kAutoConvertKey, SettingKind::flag},
    {SettingsStore::kPauseOnIdleKey, SettingKind::flag},
    {SettingsStore::kPauseSecondsKey, SettingKind::seconds},
    {SettingsStore::kSwitchToChineseIMEKey, SettingKind::flag},
    {SettingsStore::kExcludedBundleIDsKey, SettingKind::identifiers},
    {SettingsStore::kDidPromptAccessibilityKey, SettingKind::looseFlag},
    {SettingsStore::kDidBootstrapLoginItemKey, SettingKind::looseFlag},
};

// Exit statuses that scripts can tell apart: 2 means the command line was wrong, 1 means the
// settings file could not be located or written.
constexpr int kUsageError = 2;
constexpr int kFileError = 1;

// Returns the exit status so that a caller can report and leave in one step with "return
// usageError(...)".
int usageError(const std::string& message) {
    std::cerr << "tolva settings: " << message << "\n(see 'tolva settings --help')\n";
    return kUsageError;
}

// Exact, case-sensitive match. The result points into the constant table, so it stays valid for
// the whole run; null means the key is not in the table.
const Setting* findSetting(std::string_view key) {
    for (const auto& setting : kSettings) {
        if (setting.key == key) return &setting;
    }
    return nullptr;
}

// Builds the list of keys from kSettings, so a row added there shows up in this message without a
// change here.
int unknownKey(std::string_view key) {
    std::string known;
    for (const auto& setting : kSettings) known += "\n  " + std::string(setting.key);
    return usageError("unknown key '" + std::string(key) + "'; the keys are:" + known);
}

// std::to_chars without a precision gives the shortest text that reads back as the same double,
// whatever the locale: 0.7 prints as "0.7" and 2.0 as "2". That form is far shorter than 64
// characters. No terminating zero is written, hence the string is built from the range.
std::string formatNumber(double value) {
    char digits[64];
    auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

std::string jsonText(std::string_view text) {
    std::string quoted = "\"";
    // The control-character test below casts to unsigned char because char may be signed: a UTF-8
    // byte such as 0xE4 would then be negative, count as less than 0x20 and be escaped.
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The escape takes six characters and a terminating zero, which fits the eight bytes
            // here.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// No elements gives "[]"; the comma is put before each element but the first, so none trails.
std::string jsonTextArray(const std::vector<std::string>& texts) {
    std::string array = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) array.append(i > 0 ? "," : "").append(jsonText(texts[i]));
    return array + "]";
}

// The value as the application reads it.
std::string effectiveValue(const Setting& setting, const SettingsStore& settings) {
    // Spells booleans with the same words that parseFlag accepts, so a printed flag can be passed
    // back to set.
    const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    switch (setting.kind) {
        case SettingKind::flag:
            if (setting.key == SettingsStore::kAutoConvertKey) return flag(settings.autoConvert());
            if (setting.key == SettingsStore::kPauseOnIdleKey) return flag(settings.pauseOnIdle());
            // Any flag row that is not matched above ends up here. A new row of kind flag needs
            // its own test before this line, or it would show the value of switchToChineseIME.
            return flag(settings.switchToChineseIME());
        case SettingKind::looseFlag: return flag(settings.defaults().boolValue(setting.key));
        case SettingKind::seconds: return formatNumber(settings.pauseSeconds());
        case SettingKind::identifiers:
            // With no array to read, the list is shown as empty, which prints as "[]".
            return jsonTextArray(settings.defaults().stringArray(setting.key).value_or(std::vector<std::string>{}));
    }
    return {};
}

// The stored value as JSON when the application does not read it as stored: a value of another kind
// (the default applies) or a pause length that is raised.
std::optional<std::string> storedValueReadDifferently(const Setting& setting, JsonPreferencesStore& store) {
    // The raw text is kept because it is what the note shows; a key with nothing stored needs no
    // note, since the default is then the expected reading.
    auto raw = store.rawJson(setting.key);
    if (!raw) return std::nullopt;
    auto value = store.object(setting.key);
    bool readAsStored = false;
    switch (setting.kind) {
        case SettingKind::flag:
        case SettingKind::looseFlag: readAsStored = value && value->exactBool(); break;
        // Having a number is not enough: it must also survive clamping unchanged. A stored 1.5
        // stays 1.5 and gets no note, while a stored 0.3 is raised to 0.5, differs, and is
        // returned for the note.
        case SettingKind::seconds: {
            auto seconds = value ? value->exactDouble() : std::nullopt;
            readAsStored = seconds && SettingsStore::clampPauseSeconds(*seconds) == *seconds;
            break;
        }
        case SettingKind::identifiers: readAsStored = value && value->exactStrings(); break;
    }
    if (readAsStored) return std::nullopt;
    return raw;
}

// Shared by get, which prints the bare value, and list, which sets withKey to add "KEY=". The note
// goes to standard error so that a script capturing the output of get receives the value alone.
void printValue(const Setting& setting, JsonPreferencesStore& store, bool withKey) {
    const SettingsStore settings(store);
    const std::string value = effectiveValue(setting, settings);
    if (auto stored = storedValueReadDifferently(setting, store)) {
        std::cerr << "tolva settings: note: " << setting.key << " holds " << *stored << ", which reads as " << value
                  << "\n";
    }
    if (withKey) std::cout << setting.key << "=";
    std::cout << value << "\n";
}

// Accepts the two exact words; "True", "1" and "yes" give nothing, which setFlag turns into a
// usage error.
std::optional<bool> parseFlag(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// The whole text must be one plain decimal number. The fixed format stops at the "e" of "1e3", so
// the end check refuses it, as it does "5s". Leading blanks and a plus sign fail to parse, and
// "inf" and "nan" parse but are caught by isfinite. A negative number passes here and is raised
// later by setSeconds.
std::optional<double> parseSeconds(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto parsed = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Call it straight after the failed store call, since it reports whatever error the store holds at
// that moment.
int writeFailed(const JsonPreferencesStore& store) {
    std::cerr << "tolva settings: " << store.lastError() << "\n";
    return kFileError;
}

// The number of values is checked before values[0] is read, because the user may have given none.
int setFlag(JsonPreferencesStore& store, const Setting& setting, CommandArgs values) {
    const std::string key(setting.key);
    if (values.size() != 1) return usageError(key + " takes one value, true or false");
    auto flag = parseFlag(values[0]);
    if (!flag) return usageError(key + " is true or false, not '" + values[0] + "'");
    return store.setBool(setting.key, *flag) ? 0 : writeFailed(store);
}

// A length that is too short is not an error: it is raised, stored and reported, with exit status
// 0. For "0.2" the stored value is 0.5 and the note names both.
int setSeconds(JsonPreferencesStore& store, const Setting& setting, CommandArgs values) {
    const std::string key(setting.key);
    if (values.size() != 1) return usageError(key + " takes one value, a number of seconds");
    auto seconds = parseSeconds(values[0]);
    if (!seconds) {
        return usageError(key + " is a number of seconds such as 1.5, not '" + values[0] + "'");
    }
    const double stored = SettingsStore::clampPauseSeconds(*seconds);
    if (!store.setDouble(setting.key, stored)) return writeFailed(store);
    // Comes after the write, so the note does not claim that something was stored when the write
    // failed. Comparing with the parsed number detects that clamping changed it.
    if (stored != *seconds) {
        std::cerr << "tolva settings: note: " << values[0] << " is below the shortest pause; stored "
                  << formatNumber(stored) << "\n";
    }
    return 0;
}

// Why an identifier cannot be kept (`which` names it in the message), or nothing.
std::optional<std::string> identifierProblem(const std::string& identifier, const std::string& which) {
    // The empty case is tested first so that it gets its own message, as an empty text would pass
    // the two tests that follow.
    if (identifier.empty()) return which + " is empty";
    if (!is_valid_utf8(identifier)) return which + " is not valid UTF-8";
    for (char c : identifier) {
        // The cast keeps UTF-8 bytes from 0x80 up out of the control range where char is signed.
        // 0x7f (DEL) lies above that range and needs its own test.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return which + " holds a control character";
    }
    return std::nullopt;
}

// Checks each identifier before the single write, so one bad value leaves the stored list
// untouched. The message counts from 1, as a user would. No values at all stores an empty list,
// which unlike reset leaves the key present.
int setIdentifiers(JsonPreferencesStore& store, const Setting& setting, CommandArgs values) {
    std::vector<std::string> identifiers;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& identifier = values[i];
        if (auto problem = identifierProblem(identifier, "identifier " + std::to_string(i + 1))) {
            return usageError(*problem);
        }
        bool seen = false;
        // Keeps the first occurrence and the given order: a b a is stored as a, b.
        for (const auto& kept : identifiers) seen = seen || kept == identifier;
        if (!seen) identifiers.push_back(identifier);
    }
    return store.setStringArray(setting.key, identifiers) ? 0 : writeFailed(store);
}

int setSetting(JsonPreferencesStore& store, const Setting& setting, CommandArgs values) {
    switch (setting.kind) {
        case SettingKind::flag:
        case SettingKind::looseFlag: return setFlag(store, setting, values);
        case SettingKind::seconds: return setSeconds(store, setting, values);
        case SettingKind::identifiers: return setIdentifiers(store, setting, values);
    }
    return 0;
}

// get, set and reset: the actions on one KEY of the settings file at `path`.
int runKeyAction(const std::string& action, CommandArgs rest, const std::string& path) {
    if (rest.empty()) return usageError(action + " needs a KEY");
    const Setting* setting = findSetting(rest[0]);
    if (setting == nullptr) return unknownKey(rest[0]);
    // Cannot run past the end, because rest was found to hold at least the key.
    const CommandArgs values = rest.subspan(1);

    JsonPreferencesStore store(path);
    if (action == "get") {
        if (!values.empty()) return usageError("get takes one KEY");
        printValue(*setting, store, false);
        return 0;
    }
    if (action == "reset") {
        if (!values.empty()) return usageError("reset takes one KEY");
        return store.remove(setting->key) ? 0 : writeFailed(store);
    }
    // Whatever is neither get nor reset is treated as set, so this relies on runSettings having
    // refused other actions before the call.
    return setSetting(store, *setting, values);
}

int runSettings(CommandArgs args) {
    if (wants_help(args)) {
        std::cout << kHelp;
        return 0;
    }
    std::optional<std::string> path;
    // --file is recognised only as the first word. Once it and its path are cut off, the rest is
    // parsed the same way with or without it.
    if (!args.empty() && args[0] == "--file") {
        if (args.size() < 2 || args[1].empty()) return usageError("--file needs a path");
        path = args[1];
        args = args.subspan(2);
    }
    if (args.empty()) return usageError("no action given: list, get, set or reset");
    const std::string& action = args[0];
    const CommandArgs rest = args.subspan(1);

    // The default location is looked up only when no file was named, so --file also works where no
    // home folder is known.
    if (!path) path = JsonPreferencesStore::defaultPath();
    if (!path) {
        std::cerr << "tolva settings: no home folder is known (HOME and XDG_CONFIG_HOME are unset); use --file\n";
        return kFileError;
    }

    if (action == "list") {
        if (!rest.empty()) return usageError("list takes no arguments");
        JsonPreferencesStore store(*path);
        // One store serves every row, and the order of the output is the order of the table.
        for (const auto& setting : kSettings) printValue(setting, store, true);
        return 0;
    }
    // Needed before runKeyAction, which would take a misspelt action for set and change the file.
    if (action != "get" && action != "set" && action != "reset") {
        return usageError("unknown action '" + action + "'; the actions are list, get, set and reset");
    }
    return runKeyAction(action, rest, *path);
}

// A namespace-scope object: constructing it during static initialization hands the command to the
// registry, with no explicit call in this code.
const CommandRegistration kRegistration(Command{
    "settings", "list, read and change the settings (tolva.autoConvert, ...)", runSettings});

}  // namespace
}  // namespace tolva::cli
