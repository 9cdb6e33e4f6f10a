/*
 * Adapts an InputSession to the Converter interface: the session keeps the typing state between
 * calls, while the engine is passed to it anew with each input.
 */
#include <utility>

#include "app/monitor/converter.h"
#include "facade/input_session.h"

namespace tolva::app {
namespace {

class EngineConverter final : public Converter {
public:
    explicit EngineConverter(std::shared_ptr<const Engine> engine) : engine_(std::move(engine)) {}

    InputResult handle(const Input& input, double now, const ConvertSettings& settings) override {
        return session_.handle(input, now, settings, *engine_);
    }
    std::string buffer() const override { return session_.buffer(); }
    bool canUndo() const override { return session_.canUndo(); }

private:
    // Shared ownership keeps the engine alive as long as this converter; handle() dereferences it
    // unchecked, so it must not be null.
    std::shared_ptr<const Engine> engine_;
    InputSession session_;
};

}  // namespace

std::shared_ptr<Converter> engineConverter(std::shared_ptr<const Engine> engine) {
    return std::make_shared<EngineConverter>(std::move(engine));
}

}  // namespace tolva::app
