/*
 * Examines the built shared library from outside, by running nm and objdump on it and parsing what
 * they print. One test compares the exported symbols with a fixed list, so adding or removing a
 * function means changing that list; the other checks the soname that programs linked to the
 * library record.
 */
#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs a shell command and returns its standard output.
std::string output_of(const std::string& command) {
    // The deleter closes the pipe on each way out, and is not called when popen gave null. The
    // command's exit status is not looked at, so failure shows as empty output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    std::array<char, 4096> chunk{};
    std::size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) out.append(chunk.data(), n);
    return out;
}

TEST(SharedLibrary, ExportsExactlyTheThirteenFunctions) {
    // `nm -D --defined-only` lists "ADDRESS TYPE NAME" for each symbol the library defines dynamically.
    const std::string listing = output_of("nm -D --defined-only '" TOLVA_FFI_SHARED_LIBRARY "'");
    ASSERT_FALSE(listing.empty()) << "nm printed nothing for " TOLVA_FFI_SHARED_LIBRARY;
    // Type T marks global code. Any other type, such as data or a weak symbol, goes to the second
    // set, which must stay empty.
    std::set<std::string> functions;
    std::set<std::string> others;
    std::istringstream lines(listing);
    std::string address, type, name;
    while (lines >> address >> type >> name) (type == "T" ? functions : others).insert(name);

    const std::set<std::string> expected = {
        "tolva_engine_new",     "tolva_engine_free",    "tolva_convert",          "tolva_analyze",
        "tolva_replacement",    "tolva_should_hold",    "tolva_session_new",      "tolva_session_free",
        "tolva_session_handle", "tolva_session_buffer", "tolva_session_can_undo", "tolva_output_free",
        "tolva_string_free",
    };
    EXPECT_EQ(functions, expected);
    // The message is evaluated only when the check fails, so begin() is never dereferenced on an
    // empty set.
    EXPECT_TRUE(others.empty()) << "also exported: " << *others.begin();
}

TEST(SharedLibrary, CarriesAVersionedSoname) {
    // `objdump -p` prints the dynamic section, "  SONAME   libtolva.so.0" among it.
    const std::string listing = output_of("objdump -p '" TOLVA_FFI_SHARED_LIBRARY "'");
    std::istringstream lines(listing);
    std::string key, value, soname;
    while (lines >> key) {
        // Reading word by word makes the column spacing irrelevant: the word after SONAME is the
        // value. Without such an entry soname stays empty and the check fails.
        if (key == "SONAME" && lines >> value) soname = value;
    }
    EXPECT_EQ(soname, "libtolva.so.0");
}

}  // namespace
