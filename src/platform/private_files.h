#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolva::platform {

enum class PrivateFileStatus {
    ok,
    missing,  // nothing at the path (reads only)
    refused,  // the path is a symbolic link, not a plain file, linked elsewhere, or owned by another user
    failed,   // an input/output error
};

struct PrivateFileRead {
    PrivateFileStatus status = PrivateFileStatus::failed;
    std::string contents;  // the whole file when status is ok
    std::string reason;    // what went wrong, for messages; empty when ok
};

struct PrivateFileAppend {
    PrivateFileStatus status = PrivateFileStatus::failed;
    std::uint64_t size = 0;  // the file's size after the append, when status is ok
    std::string reason;
};

struct PrivateFileReplace {
    PrivateFileStatus status = PrivateFileStatus::failed;
    std::string reason;
};

// Files that hold private text at fixed paths, possibly in a folder that other users can write to.
// Every operation keeps to these rules: a file is created readable and writable by its owner only;
// a symbolic link at the path is never followed; a file owned by another user (or not a plain
// file, or with more than one name) is never read or written: the operation is refused instead.
class PrivateFiles {
public:
    virtual ~PrivateFiles() = default;

    virtual PrivateFileRead read(const std::string& path) = 0;
    // Appends to the end of the file, creating it when absent.
    virtual PrivateFileAppend append(const std::string& path, std::string_view data) = 0;
    // Replaces the whole file at once through a uniquely named temporary file in the same folder,
    // so that a reader sees either the old or the new contents.
    virtual PrivateFileReplace replace(const std::string& path, std::string_view data) = 0;

protected:
    PrivateFiles() = default;
    PrivateFiles(const PrivateFiles&) = default;
    PrivateFiles& operator=(const PrivateFiles&) = default;
};

}  // namespace tolva::platform
