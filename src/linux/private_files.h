#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/private_files.h"

namespace tolva::linux_host {

// Private files on a POSIX file system. Opens never follow a symbolic link in the last path
// component (O_NOFOLLOW) and check what they opened (fstat) before touching it; new files get mode
// 0600 whatever the umask; replacement writes a mkstemp file beside the target and renames it over.
class PosixPrivateFiles final : public platform::PrivateFiles {
public:
    struct Options {
        // Flush the temporary file and the folder to disk around a replacement (for files that must
        // survive a crash, such as the settings; the diagnostic files do without).
        bool syncReplacements = false;
        // In a folder of the user's own that no other user can write to (a configuration folder),
        // a symbolic link to a plain file of the user's, in such a folder too, is followed (as
        // dotfile managers make them), and a file with several names is read. A replacement then
        // writes through to the link's target, so the link stays a link. Links in other folders,
        // such as /tmp, are refused as always.
        bool followLinksInOwnFolder = false;
        // Larger files are not read (0: no limit).
        std::uint64_t maxReadBytes = 0;
    };

    PosixPrivateFiles() = default;
    explicit PosixPrivateFiles(Options options) : options_(options) {}

    platform::PrivateFileRead read(const std::string& path) override;
    platform::PrivateFileAppend append(const std::string& path, std::string_view data) override;
    platform::PrivateFileReplace replace(const std::string& path, std::string_view data) override;

private:
    Options options_;
};

}  // namespace tolva::linux_host
