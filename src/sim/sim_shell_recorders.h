#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility_prompt.h"
#include "platform/system_log.h"
#include "platform/url_opener.h"

// Simulated desktop services whose only effect is to be seen: opened addresses, system-log lines
// and permission prompts.
namespace tolva::sim {

class SimUrlOpener final : public platform::UrlOpener {
public:
    bool open(std::string_view address) override {
        opened_.emplace_back(address);
        return true;
    }
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

class SimSystemLog final : public platform::SystemLog {
public:
    void log(std::string_view line) override { lines_.emplace_back(line); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

class SimAccessibilityPrompt final : public platform::AccessibilityPrompt {
public:
    void requestTrustWithPrompt() override { ++requests_; }
    std::size_t requests() const { return requests_; }

private:
    std::size_t requests_ = 0;
};

}  // namespace tolva::sim
