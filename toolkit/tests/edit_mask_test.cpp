// Masks on typed input: what a person typing key by key ends up with.
#include "objv/toolkit/edit.hpp"
#include "objv/toolkit/edit_mask.hpp"
#include "objv/toolkit/form.hpp"

#include <gtest/gtest.h>

namespace objv::tk {
namespace {

struct MaskCase {
    const char* mask;
    const char* typed; // UTF-8, typed key by key into an empty edit
    const char* stored;
    const char* shown;
};

const MaskCase kMaskCases[] = {
    // Branch code: upper case, letters or digits, four positions, only entered characters.
    {">aaaa;0; ", "ab1z", "AB1Z", "AB1Z"},
    {">aaaa;0; ", "a-b c", "ABC", "ABC "},
    {">aaaa;0; ", "abcdef", "ABCD", "ABCD"},
    {">aaaa;0; ", "çã", "ÇÃ", "ÇÃ  "},
    {">aaaa;0; ", "ÿé", "ŸÉ", "ŸÉ  "},
    // Day: two digits, stored with a blank for an unfilled position.
    {"99;1; ", "1", "1 ", "1 "},
    {"99;1; ", "31", "31", "31"},
    {"99;1; ", "3x1", "31", "31"},
    {"99;1; ", "-+e", "", "  "},
    {"99;1; ", "123", "12", "12"},
    // Six digits, only entered characters.
    {"999999;0; ", "12a34", "1234", "1234  "},
    {"999999;0; ", "1234567", "123456", "123456"},
    // Literals stored or not, lower case, letters only, blank character.
    {"99/99;1;_", "1234", "12/34", "12/34"},
    {"99/99;1;_", "12", "12/__", "12/__"},
    {"99/99;0;_", "123", "123", "12/3_"},
    {"<ll;0; ", "AB", "ab", "ab"},
    {"ll;0; ", "a1b", "ab", "ab"},
    {"\\a9;1; ", "a7", "a7", "a7"},
};

TEST(EditMask, TypedInputKeepsOnlyWhatTheMaskAccepts) {
    for (const auto& c : kMaskCases) {
        SCOPED_TRACE(std::string(c.mask) + " typed '" + c.typed + "'");
        Form f("frm", "TFrm");
        auto& edit = f.add<MaskedEdit>("med");
        edit.set_mask(c.mask);
        for (char32_t ch : utf8_to_u32(c.typed))
            edit.user_key(ch);
        EXPECT_EQ(edit.text(), c.stored);
        EXPECT_EQ(edit.mask().display(edit.text()), c.shown);
    }
}

TEST(EditMask, BackspaceRemovesTheLastEnteredCharacter) {
    const EditMask day("99;1; ");
    EXPECT_EQ(day.erase_last("12"), "1 ");
    EXPECT_EQ(day.erase_last("1 "), "");
    const EditMask date("99/99;1;_");
    EXPECT_EQ(date.erase_last("12/3_"), "12/__");
    Form f("frm", "TFrm");
    auto& edit = f.add<MaskedEdit>("med");
    edit.set_mask(">aaaa;0; ");
    edit.user_type("abc");
    edit.user_key(8);
    EXPECT_EQ(edit.text(), "AB");
}

TEST(EditMask, CodeSettingTheTextIsNotFiltered) {
    Form f("frm", "TFrm");
    auto& edit = f.add<MaskedEdit>("med");
    edit.set_mask("99;1; ");
    edit.set_text("abc");
    EXPECT_EQ(edit.text(), "abc");
}

TEST(EditMask, ReadsItsThreeFields) {
    const EditMask branch(">aaaa;0; ");
    EXPECT_EQ(branch.capacity(), 4);
    EXPECT_EQ(branch.spec(), ">aaaa;0; ");
    EXPECT_TRUE(EditMask().empty());
    EXPECT_EQ(EditMask().type("ab", U'ç'), "abç");
    EXPECT_EQ(EditMask("999999;0; ").capacity(), 6);
    EXPECT_EQ(EditMask("99/99;1;_").capacity(), 4);
}

TEST(Utf8, RoundTripsAndCountsCharacters) {
    const std::string text = "Mês ação €𝄞";
    EXPECT_EQ(u32_to_utf8(utf8_to_u32(text)), text);
    EXPECT_EQ(utf8_length(text), 11u);
    EXPECT_EQ(utf8_to_u32("a\xFF"), (std::u32string{U'a', U'\uFFFD'}));
}

} // namespace
} // namespace objv::tk
