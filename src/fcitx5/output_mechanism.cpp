#include "fcitx5/output_mechanism.h"

namespace tolva::fcitx5 {

OutputMechanism outputMechanismFor(fcitx::CapabilityFlags capabilities, std::string_view frontend) {
    if (capabilities.test(fcitx::CapabilityFlag::SurroundingText)) return OutputMechanism::surroundingText;
    if (frontend == "xim" || capabilities.test(fcitx::CapabilityFlag::Terminal)) {
        return OutputMechanism::deleteCharacters;
    }
    return OutputMechanism::none;
}

}  // namespace tolva::fcitx5
