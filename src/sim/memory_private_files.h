#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/private_files.h"

namespace tolva::sim {

// Private files held in memory, for the simulated desktop and tests: the diagnostic files of a
// simulated run never reach the real temporary folder.
class MemoryPrivateFiles final : public platform::PrivateFiles {
public:
    platform::PrivateFileRead read(const std::string& path) override;
    platform::PrivateFileAppend append(const std::string& path, std::string_view data) override;
    platform::PrivateFileReplace replace(const std::string& path, std::string_view data) override;

    // The contents at the path, or nothing.
    std::optional<std::string> contents(const std::string& path) const;
    // While set, every operation fails as on a full disk.
    void setFailing(bool failing);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    bool failing_ = false;
};

}  // namespace tolva::sim
