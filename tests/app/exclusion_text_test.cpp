/*
 * These tests fix how the text of the exclusion editor turns into a list of identifiers and back.
 * Reading splits the text into lines, trims them, drops blank lines and comments, and keeps the
 * first of any repeats; showing joins the list with line feeds. Adding works on the text itself,
 * so the user's comments and spacing survive it.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/exclusion_text.h"

namespace tolva::app {
namespace {

using Identifiers = std::vector<std::string>;

TEST(ExclusionText, SaveKeepsIdentifiersInOrderOfFirstOccurrence) {
    struct Case {
        std::string_view name;
        std::string_view text;
        Identifiers want;
    };
    // Trimming comes before the other checks, so "  #com.a" is a comment and a padded repeat is
    // still a repeat. A hash further inside is part of the identifier. CR LF, a lone CR and LF
    // each end a line.
    const Case cases[] = {
        {"five lines with blank, padded, comment and repeat",
         "com.apple.Terminal\n\n  com.foo.Bar \n# a note\ncom.apple.Terminal",
         {"com.apple.Terminal", "com.foo.Bar"}},
        {"comment found after trimming", "  #com.a\ncom.b", {"com.b"}},
        {"empty text", "", {}},
        {"only comments and blanks", "# one\n \t \n#two\n\n", {}},
        {"case matters", "com.A\ncom.a\ncom.A", {"com.A", "com.a"}},
        {"hash inside an identifier is kept", "com.a#b", {"com.a#b"}},
        {"tab, no-break and ideographic spaces trimmed", "\t\u00A0com.a\u3000\u2003", {"com.a"}},
        {"inner blanks are not trimmed", " com a ", {"com a"}},
        {"CR LF line ends", "com.a\r\ncom.b\r\n", {"com.a", "com.b"}},
        {"lone carriage returns", "com.a\rcom.b\r\rcom.a", {"com.a", "com.b"}},
        {"line separator U+2028 is not a blank", "\u2028com.a", {"\u2028com.a"}},
        {"zero width space is not a blank", "com.a\u200B", {"com.a\u200B"}},
        {"invalid UTF-8 stored as it is", "com.\xFF", {"com.\xFF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exclusionsFromText(c.text), c.want);
    }
}

TEST(ExclusionText, TrimmingRemovesOnlyBlanksAtTheEnds) {
    // Apart from the space and the tab, these blanks take two or three bytes in UTF-8, so trimming
    // has to remove whole characters. The space between x and y stays.
    EXPECT_EQ(trimBlanks(" \t\u00A0\u1680\u2000\u200A\u202F\u205F\u3000x y\u3000 "), "x y");
    EXPECT_EQ(trimBlanks("\u3000\u3000"), "");
    // A line feed is not a blank here. It also shields the spaces behind it, so the text comes
    // back unchanged.
    EXPECT_EQ(trimBlanks("\n x \n"), "\n x \n");
}

TEST(ExclusionText, StoredListShowsOneIdentifierPerLine) {
    EXPECT_EQ(exclusionText({}), "");
    // Line feeds go between entries only, so the last line has none after it.
    EXPECT_EQ(exclusionText({"com.a"}), "com.a");
    EXPECT_EQ(exclusionText({"com.a", "com.b"}), "com.a\ncom.b");
    // Round trip of a stored list.
    const Identifiers stored = {"com.apple.Terminal", "com.foo.Bar"};
    // This holds because the list is already clean; an entry that was padded, repeated or began
    // with a hash would not come back the same.
    EXPECT_EQ(exclusionsFromText(exclusionText(stored)), stored);
}

TEST(ExclusionText, AddingAnIdentifier) {
    struct Case {
        std::string_view name;
        std::string_view text;
        // No value means the identifier is already listed and the text needs no change.
        std::optional<std::string> want;
    };
    // The old text is kept as it is, and a line feed is put in only when its last line is still
    // open: "com.a" gets one, "com.a\r\n" does not. The search for an existing entry follows the
    // reading rules, so blanks around an entry are ignored and a commented line is no match.
    const Case cases[] = {
        {"empty text becomes the identifier", "", "com.x"},
        {"appended on a new line", "com.a", "com.a\ncom.x"},
        {"no blank line after a final line feed", "com.a\n", "com.a\ncom.x"},
        {"no blank line after a final CR LF", "com.a\r\n", "com.a\r\ncom.x"},
        {"present already", "com.a\ncom.x", std::nullopt},
        {"present with blanks around it", "  com.x\t\ncom.a", std::nullopt},
        {"present with CR LF line ends", "com.x\r\ncom.a", std::nullopt},
        {"a commented line does not count", "#com.x", "#com.x\ncom.x"},
        {"comparison is exact", "COM.X", "COM.X\ncom.x"},
        {"text of blanks only keeps them", "  ", "  \ncom.x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exclusionTextAdding(c.text, "com.x"), c.want);
    }
}

TEST(ExclusionText, AddingTwiceAddsOnce) {
    auto once = exclusionTextAdding("com.a\n", "com.x");
    ASSERT_TRUE(once.has_value());
    // The first result is fed back in, so the text that adding produces must be one in which it
    // finds its own entry.
    EXPECT_EQ(exclusionTextAdding(*once, "com.x"), std::nullopt);
    EXPECT_EQ(exclusionsFromText(*once), (Identifiers{"com.a", "com.x"}));
}

}  // namespace
}  // namespace tolva::app
