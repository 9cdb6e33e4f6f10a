/*
 * Runs the command through a shell and brings back its exit status, output and error text.
 * Standard input and the error stream go through temporary files while output comes through a
 * pipe, so only one stream has to be drained while the program runs. The child inherits the
 * environment of the test process.
 */
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs the built tolva executable (TOLVA_CLI_BINARY) with arguments and a
// standard input, and collects its exit status and both output streams.
namespace tolva::cli_test {

struct TolvaRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Inside single quotes only the quote itself is special, so it closes the text, adds an escaped
// quote and opens it again: a'b becomes 'a'\''b'.
inline std::string shell_quoted(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Returns an empty path if no file can be created; otherwise the caller must remove the file.
inline std::string temporary_file(const std::string& contents) {
    char path[] = "/tmp/tolva-cli-test-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

inline TolvaRun run_tolva(const std::vector<std::string>& args, const std::string& input = "") {
    const std::string in_path = temporary_file(input);
    const std::string err_path = temporary_file("");
    std::string command = shell_quoted(TOLVA_CLI_BINARY);
    for (const std::string& arg : args) command += " " + shell_quoted(arg);
    command += " <" + shell_quoted(in_path) + " 2>" + shell_quoted(err_path);

    TolvaRun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 65536> chunk{};
        std::size_t n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) run.out.append(chunk.data(), n);
        const int status = pclose(pipe);
        // Stays -1 if the pipe could not be opened or the shell did not exit normally.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Complete only now, after pclose has waited for the child.
    run.err = read_file(err_path);
    std::remove(in_path.c_str());
    std::remove(err_path.c_str());
    return run;
}

// Blank lines are kept, but the newline at the end adds no extra empty line.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace tolva::cli_test
