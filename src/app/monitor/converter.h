#pragma once

#include <memory>
#include <string>

#include "facade/engine.h"
#include "facade/values.h"

namespace tolva::app {

// The typing session as the keyboard monitor sees it: the keys typed since the last boundary, the
// decision when to convert, and the undo record. The program uses the engine's session
// (engineConverter); tests of the monitor and the shell may use a small fake.
class Converter {
public:
    virtual ~Converter() = default;

    virtual InputResult handle(const Input& input, double now, const ConvertSettings& settings) = 0;
    virtual std::string buffer() const = 0;
    virtual bool canUndo() const = 0;

protected:
    Converter() = default;
};

// A new input session of the engine's C interface over the loaded engine.
std::shared_ptr<Converter> engineConverter(std::shared_ptr<const Engine> engine);

}  // namespace tolva::app
