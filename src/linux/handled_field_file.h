#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/private_files.h"

namespace tolva::linux_host {

// What the fcitx5 module says about the field that has the keyboard focus. The X11 monitor reads
// it and stands down while the module watches the focused field, so that no run is converted twice
// when both run.
struct HandledField {
    long modulePid = 0;    // the fcitx5 process the module runs in
    bool focused = false;  // an input context the module watches has the focus
    std::string program;   // that client's program name as fcitx5 reports it (may be empty)
    bool operator==(const HandledField&) const = default;
};

// The file "$XDG_RUNTIME_DIR/tolva-fcitx5-field": lines "pid=N", "focused=true|false",
// "program=NAME". The module replaces it at every focus change and removes it when it unloads; a
// file left behind by a module that died names a process that no longer runs and is ignored.
class HandledFieldFile {
public:
    static constexpr std::string_view kFileName = "tolva-fcitx5-field";

    // The file in $XDG_RUNTIME_DIR when that variable holds an absolute path; nothing otherwise
    // (the module then publishes nothing and the X11 monitor never stands down).
    static std::optional<std::string> defaultPath();

    HandledFieldFile(std::string path, std::shared_ptr<platform::PrivateFiles> files);

    bool publish(const HandledField& field);
    void withdraw();

    // Nothing when the file is missing, refused or malformed.
    std::optional<HandledField> read() const;
    // True when the file says a field is focused and its module's process still runs. Asked on
    // every key: the file is read again only when it changed (another inode, size or time stamp;
    // the module replaces it whole), else one lstat and the process check answer.
    bool moduleHandlesFocusedField() const;

    static std::string format(const HandledField& field);
    static std::optional<HandledField> parse(std::string_view contents);

    const std::string& path() const { return path_; }

private:
    // What identifies one version of the file on disk.
    struct Stamp {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        long long changedSeconds = 0;
        long changedNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Cached {
        Stamp stamp;
        std::optional<HandledField> field;
    };

    std::string path_;
    std::shared_ptr<platform::PrivateFiles> files_;
    mutable std::optional<Cached> cached_;
};

}  // namespace tolva::linux_host
