/*
 * Checks that an engine opened from prepared binary data equals one built from the source texts.
 * engine_of_texts parses the texts, and its data() gives the reference bytes; these are compared
 * with what the build linked in, or written to a temporary file and read back. Bad input has to
 * come back as the error side of EngineOrError, with a message that says why. Tests on the shipped
 * resources skip themselves when the lexicon text is absent.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "embedded/embedded_engine.h"
#include "embedded/engine_data_file.h"
#include "engine/data_format.h"
#include "engine/engine.h"
#include "engine/engine_data.h"
#include "engine_comparison.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

// A file that cannot be opened gives an empty string, which the tests use to skip when the lexicon
// is absent. Binary mode keeps the bytes as they are on disk, as the digests need.
std::string resource(const char* name) {
    std::ifstream in(std::string(TOLVA_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

std::string bytes_of(std::span<const std::byte> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// The english text is added in a second step, since from_sources takes only the lexicon and the
// detector. An error from that first step is thrown, and the framework reports it as a failure of
// the calling test.
Engine engine_of_texts(const std::string& lexicon, const std::string& detector, const std::string& english) {
    EngineOrError parsed = Engine::from_sources(lexicon, detector);
    if (const std::string* error = error_of(parsed)) throw std::runtime_error(*error);
    return Engine::with_english(std::move(std::get<Engine>(parsed)), english);
}

// The data the build linked in is the data of the resource texts, byte for
// byte, with their digests, and it passes every check.
TEST(EmbeddedEngine, LinkedDataIsTheEngineOfTheResourceTexts) {
    const std::string lexicon = resource("lexicon.txt");
    if (lexicon.empty()) GTEST_SKIP() << "built without resources/lexicon.txt";
    const std::string detector = resource("detector.json");
    const std::string english = resource("english.txt");
    const Engine from_texts = engine_of_texts(lexicon, detector, english);
    const std::span<const std::byte> linked = embedded::linked_data();
    EXPECT_TRUE(embedded::linked_error().empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both byte strings in full.
    EXPECT_TRUE(bytes_of(linked) == bytes_of(from_texts.data()));

    const EngineOrError from_linked = Engine::from_embedded();
    // The message is streamed only when the assertion fails, so the null pointer of the good case
    // is not dereferenced.
    ASSERT_EQ(error_of(from_linked), nullptr) << *error_of(from_linked);
    const Engine& engine = *engine_of(from_linked);
    // The digests are those of the three source texts, in the order lexicon, detector, english, so
    // linked data made from different texts fails here.
    EXPECT_EQ(engine.digests(),
              (SourceDigests{source_digest(lexicon), source_digest(detector), source_digest(english)}));
    EXPECT_TRUE(std::holds_alternative<DataView>(DataView::open(linked, DataChecks{true})));
    fixture::expect_same_engine(from_texts, engine);
    EXPECT_EQ(engine.convert("5j/jp6"), "中文");
    EXPECT_GT(engine.nodes.node_count(), 1000u);
}

// The empty span stands for a build that produced no data; its message has to come back word for
// word.
TEST(EmbeddedEngine, WithoutDataTheBuildsErrorIsTheConstructionError) {
    EngineOrError failed = embedded::engine_from_linked_data({}, "lexicon.txt is missing its entries");
    ASSERT_NE(error_of(failed), nullptr);
    EXPECT_EQ(*error_of(failed), "lexicon.txt is missing its entries");
}

// The test name in the path keeps tests of this fixture apart. SetUp only chooses the path; the
// file exists once write is called.
class DataFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("tolva-data-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Removing a file that is already gone is not an error, so a test may delete it itself.
    void TearDown() override { std::filesystem::remove(path_); }
    // Truncation replaces what an earlier case left, and the stream closes on return, so the bytes
    // are flushed before the file is read.
    void write(const std::string& bytes) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::filesystem::path path_;
};

// The same format read from a file; a file that fails its checks is an error
// that names the file and the check, never another engine.
TEST_F(DataFile, ReadsTheSameEngineOrSaysWhyNot) {
    const Engine expected = engine_of_texts(fixture::read("worked_examples.lexicon"),
                                            fixture::read("detector_su3.json"), fixture::read("english_words.txt"));
    const std::string good = bytes_of(expected.data());
    write(good);
    EngineOrError read = embedded::engine_from_file(path_.string());
    ASSERT_EQ(error_of(read), nullptr) << *error_of(read);
    fixture::expect_same_engine(expected, *engine_of(read));
    EXPECT_EQ(engine_of(read)->convert("5j/jp6"), "中文");

    std::string damaged = good;
    // Flipping one bit keeps the length, so the checksum has to notice the change.
    damaged[good.size() / 2] = static_cast<char>(damaged[good.size() / 2] ^ 0x40);
    // A file 64 bytes short must be reported by its length and not as a checksum mismatch. The
    // text row has only 12 bytes, fewer than a header needs.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"damaged byte", damaged, "checksum mismatch"},
        {"cut short", good.substr(0, good.size() - 64), "cut short"},
        {"empty", "", "the file is empty"},
        {"text", "lexicon.txt\n", "too short for a header"},
    };
    for (const auto& c : cases) {
        write(c.bytes);
        const EngineOrError result = embedded::engine_from_file(path_.string());
        ASSERT_NE(error_of(result), nullptr) << c.name;
        EXPECT_NE(error_of(result)->find(path_.string()), std::string::npos) << *error_of(result);
        EXPECT_NE(error_of(result)->find(c.reason), std::string::npos) << *error_of(result);
    }
    std::filesystem::remove(path_);
    const EngineOrError missing = embedded::engine_from_file(path_.string());
    ASSERT_NE(error_of(missing), nullptr);
    // The whole message is compared here, so it fixes the system's own wording for a missing file
    // as well as the path.
    EXPECT_EQ(*error_of(missing), "cannot read " + path_.string() + ": No such file or directory");
}

#if defined(TOLVA_ENGINE_DATA_BUILT)
// What the build installs for a program that reads its data from a file.
TEST(EmbeddedEngine, TheBuiltDataFileReads) {
    if (resource("lexicon.txt").empty()) GTEST_SKIP() << "built without resources/lexicon.txt";
    const EngineOrError read = embedded::engine_from_file(TOLVA_ENGINE_DATA_BUILT);
    ASSERT_EQ(error_of(read), nullptr) << *error_of(read);
    // A conversion shows that the lexicon in the file works, beyond the file passing its checks.
    EXPECT_EQ(engine_of(read)->convert("su3cl3"), "你好");
}
#endif

}  // namespace
}  // namespace tolva::engine
