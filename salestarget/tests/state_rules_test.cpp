// What the sales-target screen offers in each state of the record set it edits, on both tabs.
#include "product_session.hpp"

#include "objv/server/admin.hpp"

#include <functional>
#include <string>

namespace objv::test {
namespace {

using State = tk::DataSetState;

enum class Tab { Geral, Produto };

// Adds March targets to the product session and reads the seven record commands as one string, so
// that a test can compare a whole state at once.
class StateRules : public ProductSession {
protected:
    void SetUp() override {
        // The base has to run first, because it creates the database that store_march writes to.
        ProductSession::SetUp();
        // Store 12 has daily and product targets in March; store 13 has none.
        store_march();
    }

    // Record commands 1 to 7 as "1" (enabled) or "0", menu items or buttons.
    std::string commands(bool buttons) {
        std::string s;
        // Commands are numbered from 1, so the first character is command 1: "0001100" means that
        // only 4 and 5 are enabled. The casts give both branches of the choice a common type, as
        // buttons and menu items are different classes.
        for (int i = 1; i <= 7; ++i) {
            const auto& c = buttons ? static_cast<tk::Control&>(screen().command_button(i))
                                    : static_cast<tk::Control&>(screen().command_item(i));
            s += c.enabled() ? '1' : '0';
        }
        return s;
    }

    void close_screen() {
        act([&] { screen().close(); });
    }
};

// An approved month shows its status beside the filter and offers no command that writes, on
// either tab, whatever the record set; another month of the same store stays open.
TEST_F(StateRules, AnApprovedMonthShowsItsStatusAndOffersNoWritingCommand) {
    // Approved before the screen opens, so the month is already closed to changes when it is first
    // loaded.
    server::admin::approve_month(db_url(), "0001", "03/2026", false, "teste");
    auto& s = open_screen();
    ASSERT_TRUE(enter_month("12"));
    EXPECT_EQ(s.lblSituacao->caption(), "Aprovado");
    // The same month unapproved gives "1011100"; approval takes away commands 1 and 3 and leaves 4
    // and 5.
    EXPECT_EQ(commands(false), "0001100");
    EXPECT_EQ(commands(true), "0001100");
    // The grid and the navigator have their own ways to add and delete rows, so disabled commands
    // alone would not be enough.
    EXPECT_FALSE(s.dbgPadrao->options().appending);
    EXPECT_FALSE(s.dbgPadrao->options().deleting);
    EXPECT_FALSE(s.dbnPadrao->button_offered(tk::NavButton::Insert));
    EXPECT_FALSE(s.dbnPadrao->button_offered(tk::NavButton::Delete));
    ASSERT_TRUE(choose_tab(*s.tshProduto));
    EXPECT_EQ(commands(false), "0001100");
    EXPECT_FALSE(s.dbgProduto->options().appending);

    ASSERT_TRUE(choose_tab(*s.tshPadrao));
    // Goes back to the filter first, which closes the approved month before another one is typed.
    ASSERT_TRUE(focus(*s.medLoja));
    ASSERT_TRUE(enter_month("12", "04/2026"));
    EXPECT_EQ(s.lblSituacao->caption(), "Em elaboração");
    // April has no targets in this setup, so the commands are those of a browse without rows.
    // Command 1 being back shows that the approval did not spread to the whole store.
    EXPECT_EQ(commands(false), "1000000");
    EXPECT_TRUE(s.dbgPadrao->options().appending);
}

// The screen's overview: every state seen through dtsPadrao, on either tab.
TEST_F(StateRules, CommandsTabsFilterColumnsAndFieldsFollowTheEditedState) {
    // One row describes how to reach a state and what the screen must then offer. Items and
    // buttons are separate columns because they differ in one case: on Produto, browsing with
    // rows, menu item 2 is enabled and its button is not.
    struct Case {
        const char* name;
        Tab tab;
        State state;
        bool rows;
        const char* items;   // record commands 1 to 7, menu items
        const char* buttons; // and their buttons
        bool navigator;
        bool other_tab;
        bool filter;
        bool fields_writable; // DIAVNDLOJ, VRMETAVNDLOJ, CDPRODUTO, QTOBJPRODVENDA
        bool day_column_writable;
        bool product_column_search; // writable with its ellipsis button
    };
    // Two patterns run through the table: edit and insert enable just commands 6 and 7 and lock
    // the navigator, the filter and the other tab; and fields are writable in insert only, not in
    // edit.
    const Case cases[] = {
        {"Geral, filter entered after a load", Tab::Geral, State::Inactive, true, "0000000",
         "0000000", false, true, true, false, false, false},
        {"Geral, browse without rows", Tab::Geral, State::Browse, false, "1000000", "1000000", true,
         true, true, false, false, false},
        {"Geral, browse with rows", Tab::Geral, State::Browse, true, "1011100", "1011100", true,
         true, true, false, false, false},
        {"Geral, edit", Tab::Geral, State::Edit, true, "0000011", "0000011", false, false, false,
         false, false, false},
        {"Geral, insert", Tab::Geral, State::Insert, true, "0000011", "0000011", false, false,
         false, true, true, false},
        {"Produto, nothing loaded yet", Tab::Produto, State::Inactive, false, "0000000", "0000000",
         false, true, true, false, false, false},
        {"Produto, browse without rows", Tab::Produto, State::Browse, false, "1000000", "1000000",
         true, true, true, false, false, false},
        {"Produto, browse with rows", Tab::Produto, State::Browse, true, "1111100", "1011100", true,
         true, true, false, false, false},
        {"Produto, edit", Tab::Produto, State::Edit, true, "0000011", "0000011", false, false,
         false, false, false, false},
        {"Produto, insert", Tab::Produto, State::Insert, true, "0000011", "0000011", false, false,
         false, true, false, true},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = open_screen();
        // Store 13 has no targets in March, so its month opens empty, while store 12 gives rows.
        const std::string store = c.rows ? "12" : "13";
        if (c.state == State::Inactive && c.tab == Tab::Geral) {
            ASSERT_TRUE(enter_month(store));
            ASSERT_TRUE(focus(*s.medLoja)); // back into the filter: the month closes
        } else if (c.state == State::Inactive) {
            // No month is entered on this path, so the product record set has never been opened.
            ASSERT_TRUE(choose_tab(*s.tshProduto));
        } else {
            // The month is loaded on the daily tab first; the tab changes after that, and only
            // then does the edit or insert begin, since both of them lock the other tab.
            ASSERT_TRUE(enter_month(store));
            if (c.tab == Tab::Produto) {
                ASSERT_TRUE(choose_tab(*s.tshProduto));
            }
            if (c.state == State::Edit && c.tab == Tab::Geral)
                act([&] { s.dbnPadrao->user_click(tk::NavButton::Edit); });
            if (c.state == State::Edit && c.tab == Tab::Produto)
                act([&] { s.command_item(TfrmObjtVenda::kAlterar).user_click(); });
            if (c.state == State::Insert)
                act([&] { s.command_button(TfrmObjtVenda::kIncluir).user_click(); });
        }
        // Proves that the steps above reached the intended state; otherwise the checks below would
        // describe a different one. The same source is read for both tabs, so it has to follow the
        // tab chosen.
        ASSERT_EQ(s.dtsPadrao->state(), c.state);
        ASSERT_TRUE(person_.take_messages().empty());

        EXPECT_EQ(commands(false), c.items);
        EXPECT_EQ(commands(true), c.buttons);
        EXPECT_EQ(s.dbnPadrao->enabled(), c.navigator);
        tk::TabSheet& active = c.tab == Tab::Geral ? *s.tshPadrao : *s.tshProduto;
        tk::TabSheet& other = c.tab == Tab::Geral ? *s.tshProduto : *s.tshPadrao;
        EXPECT_TRUE(active.enabled());
        EXPECT_EQ(other.enabled(), c.other_tab);

        EXPECT_EQ(s.panFiltro->enabled(), c.filter);
        // The inputs are checked one by one besides their panel, since disabling a panel does not
        // by itself change the enabled state of the controls in it. The casts give the list a
        // single element type.
        for (tk::Control* input :
             {static_cast<tk::Control*>(s.medFilial), static_cast<tk::Control*>(s.btpFilial),
              static_cast<tk::Control*>(s.medLoja), static_cast<tk::Control*>(s.btpLoja),
              static_cast<tk::Control*>(s.depData)}) {
            EXPECT_EQ(input->enabled(), c.filter) << input->name();
        }
        EXPECT_FALSE(s.edtFilial->enabled()) << "the branch name only displays";
        EXPECT_FALSE(s.edtLoja->enabled()) << "the store name only displays";

        // The fields of both record sets follow the state on the active tab: during a daily insert
        // the product fields are writable too, and the column checks further down show that the
        // product column still stays locked.
        EXPECT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").read_only(), !c.fields_writable);
        EXPECT_EQ(s.cdsObjtVenda->field("VRMETAVNDLOJ").read_only(), !c.fields_writable);
        EXPECT_EQ(s.cdsMETAVNDPRODLOJA->field("CDPRODUTO").read_only(), !c.fields_writable);
        EXPECT_EQ(s.cdsMETAVNDPRODLOJA->field("QTOBJPRODVENDA").read_only(), !c.fields_writable);

        const tk::Column& day = s.dbgPadrao->column("DIAVNDLOJ");
        EXPECT_EQ(day.read_only, !c.day_column_writable);
        EXPECT_EQ(day.button_style, tk::ButtonStyle::None) << "the day column never shows a button";
        const tk::Column& product = s.dbgProduto->column("CDPRODUTO");
        EXPECT_EQ(product.read_only, !c.product_column_search);
        EXPECT_EQ(product.button_style,
                  c.product_column_search ? tk::ButtonStyle::Ellipsis : tk::ButtonStyle::None);

        close_screen();
        // A screen still marked as created would carry this case's state into the next one, so the
        // loop stops here.
        ASSERT_FALSE(boIdCriado);
    }
}

// Leaving an insert enables the filter again, and that must not unlock the branch with it. Each
// step ends in a moment where the filter is free, and the same checks follow it.
TEST_F(StateRules, SingleBranchKeepsTheBranchLockedAfterEveryReturnToBrowse) {
    shell_branch("0001", "Matriz Centro", true);
    auto& s = open_screen();
    ASSERT_TRUE(enter_month("12"));

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // The steps share one screen and run in order, each starting where the previous one ended. An
    // ASSERT inside a step leaves only that lambda, so the checks after the step still run.
    const Step steps[] = {
        {"daily insert cancelled",
         [&] {
             act([&] { s.command_button(TfrmObjtVenda::kIncluir).user_click(); });
             ASSERT_EQ(s.cdsObjtVenda->state(), State::Insert);
             act([&] { s.command_button(TfrmObjtVenda::kCancelar).user_click(); });
         }},
        {"daily row posted", [&] { add_day("", "900"); }},
        {"tab Produto chosen", [&] { ASSERT_TRUE(choose_tab(*s.tshProduto)); }},
        {"product insert cancelled",
         [&] {
             act([&] { s.command_button(TfrmObjtVenda::kIncluir).user_click(); });
             ASSERT_EQ(s.cdsMETAVNDPRODLOJA->state(), State::Insert);
             products().cancel();
         }},
        {"product row posted", [&] { add_product("P002", "3"); }},
        {"tab Geral chosen again", [&] { ASSERT_TRUE(choose_tab(*s.tshPadrao)); }},
        {"filter entered", [&] { ASSERT_TRUE(focus(*s.medLoja)); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_TRUE(person_.take_messages().empty());
        // Excludes insert and edit instead of asking for browse, because the last step closes the
        // month and leaves the record set inactive.
        EXPECT_NE(s.dtsPadrao->state(), State::Insert);
        EXPECT_NE(s.dtsPadrao->state(), State::Edit);
        EXPECT_FALSE(s.medFilial->enabled());
        EXPECT_FALSE(s.btpFilial->enabled());
        EXPECT_TRUE(s.medLoja->enabled());
        EXPECT_TRUE(s.btpLoja->enabled());
        EXPECT_EQ(s.medFilial->text(), "0001");
    }
    // Days 01 and 02 were there from the start; 900 went to the suggested day 03. The cancelled
    // insert left no row, and the same holds for the products below.
    EXPECT_EQ(stored_days(),
              (std::vector<std::string>{"2026-03-01=1500", "2026-03-02=1700", "2026-03-03=900"}));
    EXPECT_EQ(stored_targets(),
              (std::vector<std::string>{"2026-03-01 P001=10", "2026-03-01 P002=3"}));
}

// Types into both columns of a row in edit and expects the old values, so the lock is tested
// against real input and not just read from the flags.
TEST_F(StateRules, EditingADailyRowOffersNoWayToChangeDayOrValue) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month("12"));
    act([&] { s.dbnPadrao->user_click(tk::NavButton::Edit); });
    // Without this check the typing could be ignored simply because no edit had begun.
    ASSERT_EQ(s.cdsObjtVenda->state(), State::Edit);

    daily().column("VRMETAVNDLOJ");
    daily().type("99");
    daily().column("DIAVNDLOJ");
    daily().type("7");

    EXPECT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").as_string(), "01");
    EXPECT_EQ(s.cdsObjtVenda->field("VRMETAVNDLOJ").as_string(), "1500");
    act([&] { s.command_button(TfrmObjtVenda::kCancelar).user_click(); });
    // Cancelling has to work even though nothing could be changed, as the other tab stays locked
    // until the edit ends.
    EXPECT_EQ(s.cdsObjtVenda->state(), State::Browse);
    EXPECT_TRUE(s.tshProduto->enabled());
}

} // namespace
} // namespace objv::test
