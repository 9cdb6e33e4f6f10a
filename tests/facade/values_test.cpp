/*
 * Checks the facade's plain values without loading an engine: equality of each value type, the
 * numeric codes of inputs and the texts of load errors.
 */
#include <string>

#include <gtest/gtest.h>

#include "facade/engine.h"
#include "facade/values.h"

namespace tolva {
namespace {

// Each value differs from the first of its list in exactly one member.
template <class T>
void expect_member_by_member(const std::vector<T>& values) {
    // Stops here on an empty list, since `front()` on an empty vector is undefined.
    ASSERT_FALSE(values.empty());
    const T copy = values.front();  // NOLINT(performance-unnecessary-copy-initialization): the copy is tested
    EXPECT_TRUE(copy == values.front());
    for (std::size_t i = 1; i < values.size(); ++i) {
        // An `operator==` that left out a member would find the variant for that member equal to
        // the first value and fail here.
        EXPECT_FALSE(values.front() == values[i]) << "variant " << i;
        EXPECT_TRUE(values[i] == T(values[i])) << "variant " << i;
    }
}

TEST(FacadeValues, CompareMemberByMember) {
    expect_member_by_member<Span>({{1, 2}, {0, 2}, {1, 3}});
    expect_member_by_member<Analysis>(
        {{0.5, 2, 0.9, {}}, {0.6, 2, 0.9, {}}, {0.5, 3, 0.9, {}}, {0.5, 2, 0.8, {}}, {0.5, 2, 0.9, {{0, 1}}}});
    expect_member_by_member<Replacement>(
        {{7, "速度", "su3cl3 "}, {6, "速度", "su3cl3 "}, {7, "素", "su3cl3 "}, {7, "速度", "su3cl3"}});
    // The last two variants separate a missing replacement from one with other contents, so
    // comparing only whether a replacement is present would not pass.
    expect_member_by_member<InputResult>({{true, Replacement{1, "a", "b"}},
                                          {false, Replacement{1, "a", "b"}},
                                          {true, std::nullopt},
                                          {true, Replacement{2, "a", "b"}}});
    expect_member_by_member<ConvertSettings>(
        {{true, 0.5, true}, {false, 0.5, true}, {true, 1.0, true}, {true, 0.5, false}});
    // The three texts share code 0 and differ in their string; space and tick have codes of their
    // own, 1 and 6.
    expect_member_by_member<Input>(
        {Input::text("a"), Input::text("b"), Input::text(""), Input::space(), Input::tick()});
}

TEST(FacadeValues, InputCodesFollowTheCInterface) {
    EXPECT_EQ(Input::text("x").code(), 0u);
    EXPECT_EQ(Input::space().code(), 1u);
    EXPECT_EQ(Input::backspace().code(), 2u);
    EXPECT_EQ(Input::undo().code(), 3u);
    EXPECT_EQ(Input::manualConvert().code(), 4u);
    EXPECT_EQ(Input::boundary().code(), 5u);
    EXPECT_EQ(Input::tick().code(), 6u);
}

TEST(FacadeEngineError, Descriptions) {
    using Kind = Engine::Error::Kind;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Engine::Error{Kind::missingResource, "lexicon.txt"}.description()), "missing resource lexicon.txt");
    EXPECT_EQ((Engine::Error{Kind::unreadableLexicon, {}}.description()), "lexicon.txt is missing its entries");
    EXPECT_EQ((Engine::Error{Kind::unreadableDetector, {}}.description()), "detector.json could not be read");
    EXPECT_EQ((Engine::Error{Kind::unreadableData, {}, "engine data: checksum mismatch"}.description()),
              "engine data: checksum mismatch");
}

}  // namespace
}  // namespace tolva
