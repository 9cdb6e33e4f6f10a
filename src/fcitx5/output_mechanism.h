#pragma once

#include <fcitx-utils/capabilityflags.h>

#include <string_view>

namespace tolva::fcitx5 {

// How a replacement reaches a client, chosen from what the client reports about itself.
enum class OutputMechanism {
    // The client reports surrounding text (GTK, Qt): the module commits every typed character
    // itself, and replaces by deleting the characters before the caret and committing the text.
    surroundingText,
    // A terminal, or an X Input Method client such as xterm: keys reach the client unchanged, and
    // a replacement is one commit of DEL characters, which the terminal's line editing applies as
    // erases, followed by the text.
    deleteCharacters,
    // Neither: nothing is converted in this client, rather than risking its text.
    none,
};

// `frontend` is fcitx5's name of the protocol the client speaks ("dbus", "xim", "wayland" ...).
OutputMechanism outputMechanismFor(fcitx::CapabilityFlags capabilities, std::string_view frontend);

// Why a client gets no mechanism, for the event log.
inline constexpr std::string_view kNoMechanismReason =
    "skip=no-text-output (the field reports no surrounding text and is no terminal)";

}  // namespace tolva::fcitx5
