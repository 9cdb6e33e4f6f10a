#include "fcitx5/tolva_addon.h"

#include <fcitx-utils/capabilityflags.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/log.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addonmanager.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>

#include <map>
#include <string>
#include <variant>

#include "facade/engine.h"
#include "facade/input_session.h"

namespace tolva::fcitx5 {
namespace {

FCITX_DEFINE_LOG_CATEGORY(tolvaLog, "tolva");
#define TOLVA_LOG() FCITX_LOGC(::tolva::fcitx5::tolvaLog, Info)

}  // namespace

struct TolvaAddon::State {
    fcitx::Instance* instance;
    std::shared_ptr<Engine> engine;
    InputSession session;
    std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>> watchers;
};

TolvaAddon::TolvaAddon(fcitx::Instance* instance) : state_(std::make_unique<State>()) {
    state_->instance = instance;
    auto loaded = Engine::load();
    if (auto* engine = std::get_if<std::shared_ptr<Engine>>(&loaded)) state_->engine = *engine;
    TOLVA_LOG() << "loaded, engine " << (state_->engine ? "ready" : "missing");
    state_->watchers.push_back(instance->watchEvent(
        fcitx::EventType::InputContextKeyEvent, fcitx::EventWatcherPhase::PreInputMethod,
        [this](fcitx::Event& event) {
            auto& keyEvent = static_cast<fcitx::KeyEvent&>(event);
            if (keyEvent.isRelease()) return;
            auto* ic = keyEvent.inputContext();
            const bool surrounding = ic->capabilityFlags().test(fcitx::CapabilityFlag::SurroundingText);
            const auto im = state_->instance->inputMethod(ic);
            TOLVA_LOG() << "key " << keyEvent.key().toString() << " program=" << ic->program()
                        << " frontend=" << ic->frontend() << " im=" << im
                        << " surrounding=" << surrounding << " password="
                        << ic->capabilityFlags().testAny(fcitx::CapabilityFlag::PasswordOrSensitive);
            if (!state_->engine || im.rfind("keyboard-", 0) != 0) return;
            const auto key = keyEvent.key();
            if (key.states().testAny(fcitx::KeyStates{fcitx::KeyState::Ctrl, fcitx::KeyState::Alt, fcitx::KeyState::Super})) return;
            Input input = Input::boundary();
            if (key.sym() == FcitxKey_space) {
                input = Input::space();
            } else if (key.sym() == FcitxKey_BackSpace) {
                input = Input::backspace();
            } else if (key.sym() == FcitxKey_Return) {
                input = Input::manualConvert();
            } else {
                const auto text = fcitx::Key::keySymToUTF8(key.sym());
                if (!text.empty()) input = Input::text(text);
            }
            ConvertSettings settings;
            auto result = state_->session.handle(input, 0.0, settings, *state_->engine);
            const bool isText = std::holds_alternative<Input::Text>(input.kind) ||
                                std::holds_alternative<Input::Space>(input.kind);
            if (result.replacement) {
                const auto& r = *result.replacement;
                TOLVA_LOG() << "replace " << r.deleteCount << " -> " << r.insert;
                if (surrounding) {
                    if (r.deleteCount > 0)
                        ic->deleteSurroundingText(-static_cast<int>(r.deleteCount),
                                                  static_cast<unsigned>(r.deleteCount));
                    ic->commitString(r.insert);
                } else {
                    ic->commitString(std::string(static_cast<std::size_t>(r.deleteCount), '\x7f') + r.insert);
                }
            }
            if (result.swallow) {
                keyEvent.filterAndAccept();
            } else if (surrounding && isText) {
                ic->commitString(std::holds_alternative<Input::Space>(input.kind)
                                     ? std::string(" ")
                                     : std::get<Input::Text>(input.kind).text);
                keyEvent.filterAndAccept();
            }
        }));
}

TolvaAddon::~TolvaAddon() = default;

namespace {

class TolvaAddonFactory final : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance* create(fcitx::AddonManager* manager) override {
        return new TolvaAddon(manager->instance());
    }
};

}  // namespace
}  // namespace tolva::fcitx5

FCITX_ADDON_FACTORY(tolva::fcitx5::TolvaAddonFactory)
