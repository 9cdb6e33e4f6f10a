#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "facade/values.h"

struct TolvaEngine;

namespace tolva {

// Owns one engine handle of the C interface. Created only by load(); shared
// by reference (std::shared_ptr) between the monitor and its sessions.
class Engine {
public:
    // Why load() failed.
    struct Error {
        // unreadableData: the engine data failed its checks (or memory ran out);
        // `reason` says how.
        enum class Kind { missingResource, unreadableLexicon, unreadableDetector, unreadableData };
        Kind kind = Kind::unreadableLexicon;
        std::string resource;     // for missingResource
        std::string reason = {};  // for unreadableData
        std::string description() const;
        bool operator==(const Error&) const = default;
    };

    static std::variant<std::shared_ptr<Engine>, Error> load();

    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::string convert(std::string_view text) const;
    Analysis analyze(std::string_view text) const;
    std::optional<std::string> replacement(std::string_view text) const;
    bool shouldHold(std::string_view text) const;

    TolvaEngine* pointer() const { return pointer_; }

private:
    explicit Engine(TolvaEngine* pointer) : pointer_(pointer) {}
    TolvaEngine* pointer_;
};

}  // namespace tolva
