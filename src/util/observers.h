#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tolva::util {

// Keeps one observer registered; destroying (or resetting) it removes the observer. It may outlive
// the list it came from.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    std::function<void()> cancel_;
};

// Observers called in the order they were added. An observer may add or remove observers while it
// is being notified: one removed during a notification is not called afterwards, one added is
// called from the next notification on.
template <typename... Args>
class ObserverList {
public:
    using Observer = std::function<void(Args...)>;

    [[nodiscard]] Subscription add(Observer observer) {
        const std::uint64_t id = state_->nextId++;
        state_->observers.emplace(id, std::make_shared<Observer>(std::move(observer)));
        std::weak_ptr<State> weakState = state_;
        return Subscription([weakState, id] {
            if (auto state = weakState.lock()) state->observers.erase(id);
        });
    }

    void notify(Args... args) const {
        const std::shared_ptr<State> state = state_;  // survives an observer that destroys the list
        std::vector<std::pair<std::uint64_t, std::weak_ptr<Observer>>> current;
        current.reserve(state->observers.size());
        for (const auto& [id, observer] : state->observers) current.emplace_back(id, observer);
        for (const auto& [id, weakObserver] : current) {
            // Still registered, and kept alive while it runs even if it removes itself.
            if (auto observer = weakObserver.lock(); observer && state->observers.contains(id)) (*observer)(args...);
        }
    }

    std::size_t size() const { return state_->observers.size(); }

private:
    struct State {
        std::uint64_t nextId = 0;
        std::map<std::uint64_t, std::shared_ptr<Observer>> observers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tolva::util
