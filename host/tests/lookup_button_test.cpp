// The lookup button: before-lookup, the choice, after-lookup, the empty list and OnClick.
#include "support/test_person.hpp"

#include "objv/host/lookup_button.hpp"
#include "objv/toolkit/form.hpp"

#include <gtest/gtest.h>

namespace objv::host {
namespace {

using testing::TestPerson;

// Clicks a lookup button as a person would and records which steps run. A click runs the before
// handler, which loads the rows, then asks the person, and on a choice runs the after handler,
// which copies the chosen code into the edit. The list of steps, the edit and the test person's
// records together show where a click stopped: cancelled, empty list, replaced by OnClick or
// disabled.
class LookupButton : public ::testing::Test {
protected:
    LookupButton() {
        set.add_field("CDLOJA", wire::FieldType::String, 10);
        set.add_field("NMLOJA", wire::FieldType::String, 50);
        source.set_record_set(&set);
        btp.DataSource = &source;
        btp.Associate = &med;
        btp.Title = "Loja";
        btp.EmptyError = "Não há loja cadastrada.";
        // The rows are loaded on each click, so a test can change them after the fixture is built.
        btp.OnBeforePesq = [this](TBtnPesquisa&) {
            steps.push_back("before");
            set.load(rows);
        };
        // This relies on the chosen row being current in the record set by the time it runs.
        btp.OnAfterPesq = [this](TBtnPesquisa&) {
            steps.push_back("after " + set.field("CDLOJA").as_string());
            med.set_text(set.field("CDLOJA").as_string());
        };
    }
    TestPerson person;
    // The form owns the edit and the button, so it comes before both references.
    tk::Form form{"frmTeste", "TfrmTeste"};
    tk::MaskedEdit& med = form.add<tk::MaskedEdit>("medLoja");
    TBtnPesquisa& btp = form.add<TBtnPesquisa>("btpLoja");
    tk::RecordSet set{"qryLoja"};
    tk::DataSource source{"dtsLoja"};
    wire::DataPacket rows{
        {{"CDLOJA", wire::FieldType::String, 10}, {"NMLOJA", wire::FieldType::String, 50}},
        {{std::string("01"), std::string("Loja Centro")},
         {std::string("02"), std::string("Loja Praia")}}};
    std::vector<std::string> steps;
};

TEST_F(LookupButton, AChoiceRunsBeforeThenAfterWithTheChosenRowCurrent) {
    // Choices count from 1, so this is store 02.
    person.choices = {2};
    btp.user_click();
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "after 02"}));
    EXPECT_EQ(med.text(), "02");
    ASSERT_EQ(person.lookups.size(), 1u);
    EXPECT_EQ(person.lookups[0].title, "Loja");
}

TEST_F(LookupButton, NoChoiceRunsNoAfterLookup) {
    person.choices = {std::nullopt};
    btp.user_click();
    EXPECT_EQ(steps, std::vector<std::string>{"before"});
    EXPECT_EQ(med.text(), "");
}

TEST_F(LookupButton, AnEmptyListShowsEmptyErrorAndEndsTheOperation) {
    // Only the rows go; the fields stay, so the set still loads but has nothing to offer.
    rows.rows.clear();
    // The before handler has run by then. The person is shown the error instead of a lookup, and
    // Abort ends the operation.
    EXPECT_THROW(btp.user_click(), tk::Abort);
    EXPECT_EQ(steps, std::vector<std::string>{"before"});
    EXPECT_TRUE(person.lookups.empty());
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].first, MsgKind::Error);
    EXPECT_EQ(person.messages[0].second, "Não há loja cadastrada.");
}

TEST_F(LookupButton, OnClickReplacesTheBuiltInLookup) {
    int clicks = 0;
    // With this handler set, not even the before handler runs, so the handler has to load any rows
    // it needs.
    btp.OnClick = [&](TBtnPesquisa&) { ++clicks; };
    btp.user_click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(person.lookups.empty());
}

TEST_F(LookupButton, ADisabledButtonDoesNothingForThePerson) {
    btp.set_enabled(false);
    btp.user_click();
    EXPECT_TRUE(steps.empty());
}

} // namespace
} // namespace objv::host
