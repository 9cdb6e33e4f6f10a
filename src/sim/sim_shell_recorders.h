#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/system_log.h"
#include "platform/url_opener.h"

// Simulated desktop services whose only effect is to be seen: opened addresses and system-log lines.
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

}  // namespace tolva::sim
