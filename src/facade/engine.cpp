/*
 * Wraps a C engine handle in a C++ object. load creates the handle and turns a null one into an
 * Error, and the destructor frees it. The text methods pass the handle and a null-terminated copy
 * of their argument to the C interface, then convert what comes back into C++ values.
 */
#include "facade/engine.h"

#include <cstdint>
#include <utility>

#include "facade/c_text.h"
#include "ffi/engine_error.h"
#include "ffi/tolva.h"

namespace tolva {

using facade_detail::take_string;

std::string Engine::Error::description() const {
    switch (kind) {
        case Kind::missingResource: return "missing resource " + resource;
        case Kind::unreadableLexicon: return "lexicon.txt is missing its entries";
        case Kind::unreadableDetector: return "detector.json could not be read";
        case Kind::unreadableData: return reason;
    }
    return {};
}

std::variant<std::shared_ptr<Engine>, Engine::Error> Engine::load() {
    TolvaEngine* pointer = tolva_engine_new();
    if (pointer == nullptr) {
        // The C interface gives only the null handle; the reason comes from
        // the interface's own record of it.
        std::string reason = ffi::last_engine_error();
        // The lexicon failure is recognised by its exact description text, so a change of wording
        // on one side alone turns it into unreadableData. An empty reason counts as the lexicon
        // failure too.
        if (reason.empty() || reason == Error{Error::Kind::unreadableLexicon, {}, {}}.description()) {
            return Error{Error::Kind::unreadableLexicon, {}, {}};
        }
        return Error{Error::Kind::unreadableData, {}, std::move(reason)};
    }
    // The constructor is private, which std::make_shared could not call.
    return std::shared_ptr<Engine>(new Engine(pointer));
}

Engine::~Engine() { tolva_engine_free(pointer_); }

std::string Engine::convert(std::string_view text) const {
    // A view need not end in a null, hence the copy; the temporary lives until the call has
    // returned.
    return take_string(tolva_convert(pointer_, std::string(text).c_str()));
}

Analysis Engine::analyze(std::string_view text) const {
    double coverage = 0.0;
    std::int32_t syllables = 0;
    double probability = 0.0;
    tolva_analyze(pointer_, std::string(text).c_str(), &coverage, &syllables, &probability);
    return Analysis{coverage, syllables, probability, {}};
}

std::optional<std::string> Engine::replacement(std::string_view text) const {
    char* result = tolva_replacement(pointer_, std::string(text).c_str());
    // Null means no replacement. take_string would turn it into an empty string, so it is tested
    // first.
    if (result == nullptr) return std::nullopt;
    return take_string(result);
}

bool Engine::shouldHold(std::string_view text) const {
    return tolva_should_hold(pointer_, std::string(text).c_str()) != 0;
}

}  // namespace tolva
