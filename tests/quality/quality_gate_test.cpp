#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/unicode.h"

// The conversion quality on committed tables that no resource generator reads
// (fixtures/README.md says how they were made). Each threshold sits a little below
// the figure measured when it was set, so a change that loses quality fails here;
// a change that gains some can raise it.
namespace tolva::engine {
namespace {

constexpr double kMinCharacterAccuracy = 0.975;  // measured 0.986
constexpr double kMinExactRuns = 0.90;           // measured 0.925
constexpr double kMinReplacedRuns = 0.98;        // measured 0.995: runs + one space that the session converts

// The rows of a TSV fixture, header dropped, as columns.
std::vector<std::vector<std::string>> read_table(const std::string& name) {
    std::ifstream in(std::string(TOLVA_TEST_FIXTURES) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) row.push_back(field);
    }
    return rows;
}

std::size_t edit_distance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

const Engine& shipped_engine() {
    static const Engine engine = [] {
        EngineOrError result = Engine::from_embedded();
        if (const std::string* error = error_of(result)) throw std::runtime_error(*error);
        return std::move(std::get<Engine>(result));
    }();
    return engine;
}

double share(std::size_t part, std::size_t whole) { return static_cast<double>(part) / static_cast<double>(whole); }

TEST(QualityGate, ZhuyinRunsConvert) {
    const auto rows = read_table("zhuyin_runs.tsv");
    ASSERT_GE(rows.size(), 300u);
    std::size_t distance = 0, length = 0, exact = 0, replaced = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        const std::u32string want = unicode::decode(row[1]);
        const std::string got = shipped_engine().convert(row[2]);
        distance += std::min(edit_distance(unicode::decode(got), want), want.size());
        length += want.size();
        if (got == row[1]) ++exact;
        if (shipped_engine().replacement(row[2] + " ")) ++replaced;
    }
    const double accuracy = 1.0 - share(distance, length);
    std::cout << "characters " << accuracy << ", exact runs " << share(exact, rows.size()) << ", replaced runs "
              << share(replaced, rows.size()) << " (" << rows.size() << " runs)\n";
    EXPECT_GE(accuracy, kMinCharacterAccuracy);
    EXPECT_GE(share(exact, rows.size()), kMinExactRuns);
    EXPECT_GE(share(replaced, rows.size()), kMinReplacedRuns);
}

TEST(QualityGate, EnglishLinesNeverChange) {
    // Each line as written and lower-cased, alone (a pause or the convert command) and
    // with one space (a double space): none is ever replaced.
    const auto rows = read_table("english_lines.tsv");
    ASSERT_GE(rows.size(), 300u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 2u);
        const std::string lower = unicode::to_lower(row[1]);
        for (const std::string& buffer : {row[1], row[1] + " ", lower, lower + " "}) {
            EXPECT_EQ(shipped_engine().replacement(buffer), std::nullopt) << "\"" << buffer << "\"";
        }
    }
}

}  // namespace
}  // namespace tolva::engine
