#pragma once

#include <optional>

#include "fcitx5/focused_field.h"
#include "linux/handled_field_file.h"

namespace tolva::fcitx5 {

// Keeps the handled-field file current: while a field of any fcitx5 client has the focus, the module
// is in charge of it (it converts there, or deliberately does not: password fields, another input
// method), so the X11 monitor must stand down. Removes the file when destroyed.
class HandledFieldPublisher {
public:
    HandledFieldPublisher(std::optional<linux_host::HandledFieldFile> file, long modulePid)
        : file_(std::move(file)), modulePid_(modulePid) {}
    ~HandledFieldPublisher();
    HandledFieldPublisher(const HandledFieldPublisher&) = delete;
    HandledFieldPublisher& operator=(const HandledFieldPublisher&) = delete;

    void publish(const FocusedField& field);

private:
    std::optional<linux_host::HandledFieldFile> file_;
    long modulePid_;
    std::optional<linux_host::HandledField> last_;
};

}  // namespace tolva::fcitx5
