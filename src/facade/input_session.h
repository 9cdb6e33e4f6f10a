#pragma once

#include <memory>
#include <string>

#include "facade/engine.h"
#include "facade/values.h"

struct TolvaSession;

namespace tolva {

// A keystroke-buffer session of the C interface. Copies share one
// underlying session, which is freed when the last copy goes.
class InputSession {
public:
    InputSession();  // a failed creation stops the process

    std::string buffer() const;
    bool canUndo() const;
    InputResult handle(const Input& input, double now, const ConvertSettings& settings, const Engine& engine);

private:
    struct Box;
    std::shared_ptr<Box> box;
};

}  // namespace tolva
