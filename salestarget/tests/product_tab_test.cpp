// The product targets tab: when the month's product list is loaded, how the tabs share the
// screen's data source, and how a new product row begins (the keys each column takes:
// grid_keys_test.cpp).
#include "product_session.hpp"

#include <optional>
#include <string>
#include <vector>

namespace objv::test {
namespace {

using State = tk::DataSetState;

class ProductTab : public ProductSession {
protected:
    void SetUp() override {
        ProductSession::SetUp();
        // March: two days and two product targets of store 12; April: no day, one product.
        store_march();
        store_target("12", "2026-03-01", "P003", 30);
        store_target("12", "2026-04-01", "P002", 20);
    }

    // Each time the product list is replaced, what it holds then.
    void record_product_loads() {
        // Needs an open screen, so it is called after open_screen(). The list is read from the
        // packet inside the notification, which moves no row and so sets off no further loads.
        // Other events are ignored.
        loads_ = screen().cdsMETAVNDPRODLOJA->observe([this](tk::RecordSet&, tk::RecordSetEvent e) {
            if (e == tk::RecordSetEvent::Reloaded)
                product_loads.push_back(product_rows());
        });
    }
    // One entry per reload, in order; an equal list loaded twice appears twice.
    std::vector<std::vector<std::string>> product_loads;

private:
    tk::Subscription loads_;
};

// The two months share no product, so a list left over from the other month cannot pass for the
// right one.
const std::vector<std::string> march = {"P001=10", "P003=30"};
const std::vector<std::string> april = {"P002=20"};

TEST_F(ProductTab, EnteringThePageControlLoadsTheListTwiceWithTheSameResult) {
    auto& s = open_screen();
    record_product_loads();
    reset_calls();

    ASSERT_TRUE(enter_month("12"));

    // Leaving the filter loads the month's status and days, whose first row loads the list;
    // entering the page control loads them again: the list through the first row and by the
    // page entry itself.
    std::vector<std::string> methods;
    for (const auto& call : call_log())
        methods.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(methods, (std::vector<std::string>{
                           "getAprovacoes", "getObjVenda", "getMETAVNDPRODLOJA", "getAprovacoes",
                           "getObjVenda", "getMETAVNDPRODLOJA", "getMETAVNDPRODLOJA"}));
    EXPECT_EQ(call_log().back(), R"(getMETAVNDPRODLOJA ["0001","2026-03-01","12","2026-03-31"])");
    EXPECT_EQ(product_loads, (std::vector<std::vector<std::string>>{march, march, march}));
    EXPECT_EQ(s.cdsObjtVenda->record_count(), 2);
    EXPECT_EQ(s.cdsMETAVNDPRODLOJA->field("CDPRODUTO").edit_mask(), "");
    EXPECT_FALSE(person_.wait_visible);
}

TEST_F(ProductTab, ProductCodesTakeTheShellPicture) {
    // Set before the screen is opened; the test above shows the mask staying empty without it.
    host::shell_config().product_picture = ">aaaaaaaaaa;0; ";
    auto& s = open_screen();
    ASSERT_TRUE(enter_month("12"));
    EXPECT_EQ(s.cdsMETAVNDPRODLOJA->field("CDPRODUTO").edit_mask(), ">aaaaaaaaaa;0; ");
}

TEST_F(ProductTab, MonthWithoutDailyTargetsGetsItsListFromThePageEntry) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month("12", "03/2026"));
    // March's list must be loaded first, otherwise there would be nothing that could wrongly stay
    // open.
    ASSERT_EQ(product_rows(), march);

    // Whether the product list is open when the daily targets of April have just been loaded.
    std::optional<bool> list_open_when_days_loaded;
    auto days = s.cdsObjtVenda->observe([&](tk::RecordSet& set, tk::RecordSetEvent e) {
        // Testing the optional asks whether a value was stored, not whether it is true, so a
        // recorded false is kept too and only the first load of days counts.
        if (e == tk::RecordSetEvent::Reloaded && set.active() && !list_open_when_days_loaded)
            list_open_when_days_loaded = s.cdsMETAVNDPRODLOJA->active();
    });
    ASSERT_TRUE(focus(*s.medLoja));
    reset_calls();
    ASSERT_TRUE(enter_month("12", "04/2026"));

    // An unset optional does not equal false, so the test also fails if the days were never
    // loaded.
    EXPECT_EQ(list_open_when_days_loaded, false)
        << "March's list closes with the month, and no daily row loads April's on scroll";
    EXPECT_EQ(calls("getMETAVNDPRODLOJA"), 1) << "only the page entry loads the list";
    EXPECT_EQ(product_rows(), april);
    EXPECT_TRUE(s.cdsObjtVenda->is_empty());
}

TEST_F(ProductTab, NewDailyRowAndLastDailyDeleteKeepTheProductList) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month("12"));
    reset_calls();

    act([&] { s.command_button(TfrmObjtVenda::kIncluir).user_click(); });
    ASSERT_EQ(s.cdsObjtVenda->state(), State::Insert);
    EXPECT_EQ(product_rows(), march) << "the month's list does not belong to the new day";
    EXPECT_EQ(calls("getMETAVNDPRODLOJA"), 0);
    daily().cancel();

    person_.confirm_answers = {true, true};
    daily().remove();
    daily().remove();
    ASSERT_TRUE(s.cdsObjtVenda->is_empty());
    ASSERT_TRUE(stored_days().empty());

    EXPECT_EQ(product_rows(), march);
    EXPECT_EQ(calls("getMETAVNDPRODLOJA"), 1) << "reloaded for the day left after one delete";
    EXPECT_TRUE(person_.take_messages().empty());
}

TEST_F(ProductTab, TabsSwitchTheScreenDataSourceWhileTheNavigatorStaysOnTheDays) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month("12"));
    ASSERT_TRUE(choose_tab(*s.tshProduto));

    EXPECT_EQ(s.dtsPadrao->record_set(), s.cdsMETAVNDPRODLOJA);
    // The navigator keeps its own source, so on this tab it still moves the days and not the
    // products.
    EXPECT_EQ(s.dbnPadrao->data_source(), s.dtsObjtVenda);
    EXPECT_EQ(s.dbtNome->data_source(), s.dtsPadrao);
    // On this tab the text is the product row's date, the first of the month.
    EXPECT_EQ(s.dbtNome->text(), "01/03/2026");

    // The navigator moves through the days; each move reloads the same list.
    reset_calls();
    act([&] { s.dbnPadrao->user_click(tk::NavButton::Next); });
    EXPECT_EQ(s.cdsObjtVenda->recno(), 2);
    EXPECT_EQ(calls("getMETAVNDPRODLOJA"), 1);
    EXPECT_EQ(product_rows(), march);

    ASSERT_TRUE(choose_tab(*s.tshPadrao));
    EXPECT_EQ(s.dtsPadrao->record_set(), s.cdsObjtVenda);
    EXPECT_EQ(s.dbnPadrao->data_source(), s.dtsObjtVenda);
    // Back on the first tab the same control reads the current day, which the navigator moved to
    // the 2nd in the meantime.
    EXPECT_EQ(s.dbtNome->text(), "02/03/2026");
    act([&] { s.dbnPadrao->user_click(tk::NavButton::Prior); });
    EXPECT_EQ(s.cdsObjtVenda->recno(), 1);
}

TEST_F(ProductTab, NewProductRowTakesTheCurrentDayKeysAndTheFirstDayOfTheMonth) {
    struct Case {
        const char* store;
        const char* month;
        const char* branch_before_post; // from the current daily row, if any
        const char* store_before_post;
    };
    const Case cases[] = {
        {"12", "03/2026", "0001", "12"}, {"12", "04/2026", "", ""}, // no daily row in April
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.store) + " " + c.month);
        auto& s = open_screen();
        ASSERT_TRUE(enter_month(c.store, c.month));
        ASSERT_TRUE(choose_tab(*s.tshProduto));

        // The same command adds a day on the other tab; here the chosen tab makes it add a product
        // row.
        act([&] { s.command_button(TfrmObjtVenda::kIncluir).user_click(); });
        ASSERT_EQ(product_state(), State::Insert);
        EXPECT_EQ(s.active_control(), s.dbgProduto);
        EXPECT_EQ(s.dbgProduto->selected_field(), "CDPRODUTO");
        EXPECT_EQ(product_field("CDFILIAL"), c.branch_before_post);
        EXPECT_EQ(product_field("CDLOJA"), c.store_before_post);
        // The month as typed with "01/" before it: "03/2026" gives "01/03/2026", with or without a
        // daily row.
        EXPECT_EQ(product_field("DTMETAVNDLOJ"), std::string("01/") + c.month);
        EXPECT_EQ(product_field("CDPRODUTO"), "");
        EXPECT_EQ(product_field("QTOBJPRODVENDA"), "");

        // A cancelled row leaves nothing behind and the commands as they were.
        act([&] { s.command_button(TfrmObjtVenda::kCancelar).user_click(); });
        EXPECT_EQ(product_state(), State::Browse);
        EXPECT_TRUE(s.tshPadrao->enabled());
        EXPECT_TRUE(s.command_item(TfrmObjtVenda::kIncluir).enabled());
        EXPECT_EQ(s.cdsMETAVNDPRODLOJA->change_count(), 0);

        // Closed so that the next case opens a new screen with nothing left from this one.
        act([&] { s.close(); });
    }
}

} // namespace
} // namespace objv::test
