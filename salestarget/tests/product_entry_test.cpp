// Entering product targets: the product and quantity rules, the product search, and every post
// or delete stored by the server at once or undone.
#include "product_session.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace objv::test {
namespace {

using State = tk::DataSetState;

class ProductEntry : public ProductSession {
protected:
    // Every setMETAVNDPRODLOJA flag sent, alongside the session's own call log.
    void record_save_flags() {
        // The session's hook is copied before it is replaced and is called at the end of the new
        // one; without that, calls() would no longer count anything. Call this once per test: a
        // second call would wrap the first and record each flag twice.
        auto logged = host::call_hooks().on_call;
        host::call_hooks().on_call = [this, logged](const std::string& method,
                                                    const std::vector<host::ServerArg>& args) {
            // The size is tested before args[1] is read, and std::get throws if that argument is
            // not a bool.
            if (method == "setMETAVNDPRODLOJA" && args.size() == 2)
                save_flags.push_back(std::get<bool>(args[1]));
            if (logged)
                logged(method, args);
        };
    }
    std::vector<bool> save_flags;
};

TEST_F(ProductEntry, QuantityIsCheckedBeforeTheProduct) {
    open_products();
    person_.take_messages();
    reset_calls();

    // Both columns are still empty when the row is posted, so the single message shown tells which
    // of the two checks runs first.
    products().append();
    post_product();

    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Objetivo de Venda (Qtde) deve ser informado."});
    EXPECT_EQ(product_state(), State::Insert);
    EXPECT_EQ(screen().active_control(), screen().dbgProduto);
    EXPECT_EQ(screen().dbgProduto->selected_field(), "QTOBJPRODVENDA");
    EXPECT_EQ(calls("GetProduto"), 0) << "the product is not looked at before the quantity";
    EXPECT_EQ(calls("setMETAVNDPRODLOJA"), 0);
}

TEST_F(ProductEntry, ProductColumnIsCheckedWhenLeftDuringEntry) {
    store_target("12", "2026-03-01", "P001", 10); // already targeted for the month
    store_target("12", "2026-03-15", "P002", 5);  // a target of another day does not count
    // The daily row gives each new product row its branch and store. Without it the duplicate
    // check would ask for empty keys and P001 would not be refused in the column.
    store_day(1, 1500);
    struct Case {
        const char* code;
        const char* message; // "" when the column may be left
    };
    const Case cases[] = {
        {"", "Produto deve ser informado."},
        {"X999", "Produto não cadastrado."},
        {"P001", "Produto já cadastrado para a Data informada."},
        {"P002", ""},
        {"P003", ""},
    };
    // The screen is opened once for all cases, so each case has to put the grid back as it found
    // it.
    open_products();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("code '") + c.code + "'");
        person_.take_messages();
        start_product(c.code);
        // Nothing is typed here; choosing the quantity column is what leaves the product column
        // and so starts the check.
        type_quantity("");

        const auto shown = person_.take_messages();
        EXPECT_EQ(product_state(), State::Insert);
        EXPECT_EQ(product_field("CDPRODUTO"), c.code);
        // An empty message means the column may be left. P002 takes this path: its stored target
        // is dated 2026-03-15, while a new row is dated 2026-03-01.
        if (*c.message) {
            EXPECT_EQ(shown, std::vector<std::string>{c.message});
            EXPECT_EQ(screen().dbgProduto->selected_field(), "CDPRODUTO");
            EXPECT_EQ(screen().active_control(), screen().dbgProduto);
        } else {
            // The text after << is evaluated only when the check fails, and then the vector has a
            // first element.
            EXPECT_TRUE(shown.empty()) << shown.front();
            EXPECT_EQ(screen().dbgProduto->selected_field(), "QTOBJPRODVENDA");
        }
        // Cancelling drops the unfinished row, so the next case starts from browsing with the two
        // stored rows.
        products().cancel();
        EXPECT_EQ(product_rows(), (std::vector<std::string>{"P001=10", "P002=5"}));
    }
}

// The post checks the product again: another user may have targeted it in the meantime.
TEST_F(ProductEntry, ProductTargetedMeanwhileIsRefusedOnPostWithoutReachingTheServer) {
    store_day(1, 1500);
    open_products();
    reset_calls();
    person_.take_messages();

    start_product("P001");
    type_quantity("7");
    // Shows that P001 passed the check on leaving the column, so the message after the post can
    // only come from the second check.
    ASSERT_TRUE(person_.take_messages().empty());
    store_target("12", "2026-03-01", "P001", 10);
    post_product();

    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Produto já cadastrado para a Data informada."});
    // Refused by the screen, the row stays open with its quantity, and the person only has to
    // correct the code.
    EXPECT_EQ(product_state(), State::Insert);
    EXPECT_EQ(product_field("QTOBJPRODVENDA"), "7");
    EXPECT_EQ(screen().dbgProduto->selected_field(), "CDPRODUTO");
    EXPECT_EQ(calls("setMETAVNDPRODLOJA"), 0);
    EXPECT_EQ(stored_targets(), std::vector<std::string>{"2026-03-01 P001=10"});
}

// Without a daily row the screen's own check asks for an empty branch and store, so the
// duplicate is only found by the server when the row is stored: the row is then undone.
TEST_F(ProductEntry, WithoutDailyTargetsTheServerRefusesADuplicateProduct) {
    store_target("12", "2026-03-01", "P001", 10);
    open_products();
    ASSERT_TRUE(screen().cdsObjtVenda->is_empty());
    person_.take_messages();

    add_product("P001", "7");

    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Produto já cadastrado para a Data informada."});
    // Unlike a refusal by the screen's own check, which leaves the row in Insert, the row had
    // already been posted to the grid here and is taken out again.
    EXPECT_EQ(product_state(), State::Browse);
    EXPECT_EQ(product_rows(), std::vector<std::string>{"P001=10"});
    // No pending change may remain, or the refused row would be sent again with the next save.
    EXPECT_EQ(screen().cdsMETAVNDPRODLOJA->change_count(), 0);
    EXPECT_EQ(stored_targets(), std::vector<std::string>{"2026-03-01 P001=10"});
}

TEST_F(ProductEntry, LeavingTheProductColumnWhileBrowsingChecksNothing) {
    store_target("12", "2026-03-01", "P001", 10);
    open_products();
    reset_calls();

    // The same column change starts the check while a row is being entered; here no row is open,
    // so it must not reach the server.
    products().column("CDPRODUTO");
    products().column("QTOBJPRODVENDA");

    EXPECT_EQ(calls("GetProduto"), 0);
    EXPECT_EQ(calls("GetRestProd"), 0);
    EXPECT_TRUE(person_.take_messages().empty());
}

TEST_F(ProductEntry, PostedTargetIsStoredAtOnceUnderTheFirstDayOfTheMonth) {
    std::vector<std::vector<std::string>> refreshed;
    host::shell_services().refresh_local_cache = [&](const std::vector<std::string>& tables) {
        refreshed.push_back(tables);
    };
    // The only daily row is day 9, yet the target below is stored under 2026-03-01: the date comes
    // from the month, not from the current day.
    store_day(9, 800);
    open_products();
    person_.take_messages();

    add_product("P002", "0"); // zero is a quantity

    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(product_state(), State::Browse);
    EXPECT_EQ(screen().cdsMETAVNDPRODLOJA->change_count(), 0);
    EXPECT_EQ(product_rows(), std::vector<std::string>{"P002=0"});
    EXPECT_EQ(stored_targets(), std::vector<std::string>{"2026-03-01 P002=0"});
    // One save refreshes the shell's cache once and names just the table that changed.
    EXPECT_EQ(refreshed, (std::vector<std::vector<std::string>>{{"METAVNDPRODLOJA"}}));
    EXPECT_FALSE(person_.wait_visible);
    // The hook refers to the local vector refreshed and is kept outside the test, so it has to be
    // removed before the vector goes away.
    host::shell_services().refresh_local_cache = nullptr;
}

TEST_F(ProductEntry, RowStartedWithoutDailyTargetsIsStoredUnderTheFilterBranchAndStore) {
    std::vector<std::vector<host::ServerArg>> checks;
    auto logged = host::call_hooks().on_call;
    host::call_hooks().on_call = [&](const std::string& method,
                                     const std::vector<host::ServerArg>& args) {
        if (method == "GetRestProd")
            checks.push_back(args);
        logged(method, args);
    };
    open_products("13"); // store 13 has no daily target in March
    ASSERT_TRUE(screen().cdsObjtVenda->is_empty());

    start_product("P003");
    // A new row copies branch and store from the current daily row; with no such row both stay
    // empty until the post.
    EXPECT_EQ(product_field("CDFILIAL"), "");
    EXPECT_EQ(product_field("CDLOJA"), "");
    type_quantity("4");
    post_product();

    ASSERT_FALSE(checks.empty());
    // The check on leaving the column runs before the keys are filled, so it asks for P003 with an
    // empty branch and store and cannot find a duplicate.
    EXPECT_EQ(host::format_args(checks.front()), R"(["","","P003","2026-03-01"])");
    EXPECT_EQ(stored_targets("13"), std::vector<std::string>{"2026-03-01 P003=4"});
    // The post takes the missing keys from the filter, so the row is stored under branch 0001 and
    // store 13.
    EXPECT_EQ(product_field("CDFILIAL"), "0001");
    EXPECT_EQ(product_field("CDLOJA"), "13");
}

// The level test and the copy of the branch belong to the tab "Geral"; products are entered on
// the tab "Produto", where a product of any level of the tree is taken.
TEST_F(ProductEntry, OnTheProductTabAnyLevelIsTakenAndTheBranchIsNotCopied) {
    // Emptied first, so that any value found at the end could only have been copied during this
    // entry.
    stCDFILISUBGR.clear();
    open_products();
    person_.take_messages();

    // G01 is a group of level 2, while the products below it are level 3, the last level of the
    // tree.
    add_product("G01", "2");

    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(stored_targets(), std::vector<std::string>{"2026-03-01 G01=2"});
    EXPECT_EQ(stCDFILISUBGR, "");
}

TEST_F(ProductEntry, SearchFillsCodeTreeCodeAndNameWhileTypingFillsTheCodeOnly) {
    open_products();

    start_product("");
    // Choices count from 1, so 3 picks P002. The choice has to be queued before the button opens
    // the search.
    person_.row_choices.push_back(3); // in tree order: G01, P001, P002, P003
    products().button();
    ASSERT_EQ(person_.lookups.size(), 1u);
    EXPECT_EQ(person_.lookups.front().title, "Produto");
    EXPECT_EQ(person_.lookup_rows, 4);
    EXPECT_EQ(product_field("CDPRODUTO"), "P002");
    EXPECT_EQ(product_field("CDARVPROD"), "1.01.002");
    EXPECT_EQ(product_field("NMPRODUTO"), "Feijão Preto");
    type_quantity("3");
    post_product();
    // The first row must be stored and closed before the next one is started.
    EXPECT_EQ(product_state(), State::Browse);

    start_product("P003");
    type_quantity("6");
    EXPECT_EQ(product_field("CDPRODUTO"), "P003");
    // Typing looks up neither tree code nor name. Both are empty although the row before had them,
    // so nothing is carried over from one row to the next.
    EXPECT_EQ(product_field("CDARVPROD"), "");
    EXPECT_EQ(product_field("NMPRODUTO"), "");
    post_product();

    EXPECT_EQ(stored_targets(),
              (std::vector<std::string>{"2026-03-01 P002=3", "2026-03-01 P003=6"}));
    EXPECT_TRUE(person_.take_messages().empty());
}

TEST_F(ProductEntry, SearchReplacesWhatWasTypedIntoTheCell) {
    open_products();

    // "P00" is the beginning of several codes but not a stored code itself; what the search
    // returns has to replace it, not be added to it.
    start_product("P00");
    person_.row_choices.push_back(2);
    products().button();
    type_quantity("1");

    EXPECT_EQ(product_field("CDPRODUTO"), "P001");
    EXPECT_EQ(product_field("NMPRODUTO"), "Arroz Tipo 1");
}

TEST_F(ProductEntry, SearchClosedWithoutAChoiceLeavesTheRowAsItWas) {
    open_products();

    start_product("P002");
    // An empty optional stands for the person closing the search without choosing a row.
    person_.row_choices.push_back(std::nullopt);
    products().button();

    // Proves that the search did open; otherwise an unchanged row would also pass if the button
    // did nothing.
    EXPECT_EQ(person_.lookups.size(), 1u);
    EXPECT_EQ(product_state(), State::Insert);
    EXPECT_EQ(product_field("CDPRODUTO"), "P002");
    EXPECT_EQ(product_field("CDARVPROD"), "");
    EXPECT_EQ(product_field("NMPRODUTO"), "");
    EXPECT_TRUE(person_.take_messages().empty());
}

TEST_F(ProductEntry, SearchWithoutProductsSaysSoAndChangesNothing) {
    // Removed before the screen opens, so the search finds no row and shows a message instead of
    // an empty list.
    sql("DELETE FROM PRODUTO");
    open_products();
    person_.take_messages();

    start_product("");
    products().button();

    EXPECT_TRUE(person_.lookups.empty());
    EXPECT_EQ(
        person_.take_messages(),
        std::vector<std::string>{"Não há produto cadastrado ou este Nível já está cadastrado"});
    EXPECT_EQ(product_state(), State::Insert);
    EXPECT_EQ(product_field("CDPRODUTO"), "");
}

// The flag setMETAVNDPRODLOJA carries: true only when a delete leaves the month without product
// targets, false for every post and for a delete that leaves rows.
struct SaveFlags {
    // Also used as the test's name by the instantiation below, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> stored_before = {}; // product codes of store 12's targets, quantity 10
    // A null pointer means that the case posts nothing and goes straight to its deletes.
    const char* added = nullptr;                 // a product posted with quantity 5
    int deletes = 0;                             // rows deleted from the first, each confirmed
    std::vector<bool> flags = {};                // the flags sent, in order
    std::vector<std::string> shown_after = {};   // the product grid in the end
};

// GoogleTest finds this function by argument lookup, so it has to stay in the namespace of
// SaveFlags; otherwise failures would print the struct's raw bytes.
void PrintTo(const SaveFlags& c, std::ostream* os) {
    *os << c.name;
}

// In the last case, deleting P001 leaves P002 and sends false, then deleting P002 leaves nothing
// and sends true. An empty shown_after means that the grid ends without rows.
const SaveFlags kSaveFlags[] = {
    {.name = "PostIsFalse", .added = "P001", .flags = {false}, .shown_after = {"P001=5"}},
    {.name = "DeleteWithARowLeftIsFalse",
     .stored_before = {"P001", "P002"},
     .deletes = 1,
     .flags = {false},
     .shown_after = {"P002=10"}},
    {.name = "DeleteOfTheOnlyRowIsTrue", .stored_before = {"P001"}, .deletes = 1, .flags = {true}},
    {.name = "DeletesDownToTheLastRowEndTrue",
     .stored_before = {"P001", "P002"},
     .deletes = 2,
     .flags = {false, true}},
};

class ProductSaveFlags : public ProductEntry, public ::testing::WithParamInterface<SaveFlags> {};

TEST_P(ProductSaveFlags, AreSentWithEachSave) {
    const SaveFlags& c = GetParam();
    // Stored before the screen is opened, so that the rows are in the list when it is loaded.
    for (const auto& code : c.stored_before)
        store_target("12", "2026-03-01", code, 10);
    record_save_flags();
    open_products();

    if (c.added)
        add_product(c.added, "5");
    for (int i = 0; i < c.deletes; ++i) {
        // One answer is queued for each delete. remove takes the current row, which is the first:
        // P001 goes and P002 stays.
        person_.confirm_answers = {true};
        products().remove();
    }

    EXPECT_EQ(save_flags, c.flags);
    // As many questions as deletes, so posting a row asks for no confirmation.
    EXPECT_EQ(person_.questions.size(), static_cast<std::size_t>(c.deletes));
    EXPECT_EQ(product_rows(), c.shown_after);
    // The server must hold the same rows as the grid, so the expected list is built from it:
    // "P002=10" becomes "2026-03-01 P002=10".
    std::vector<std::string> stored;
    for (const auto& row : c.shown_after)
        stored.push_back("2026-03-01 " + row);
    EXPECT_EQ(stored_targets(), stored);
    EXPECT_EQ(screen().cdsMETAVNDPRODLOJA->change_count(), 0);
}

// The name is appended to each test, as in
// ProductEntry/ProductSaveFlags.AreSentWithEachSave/PostIsFalse.
INSTANTIATE_TEST_SUITE_P(ProductEntry, ProductSaveFlags, ::testing::ValuesIn(kSaveFlags),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductEntry, DeleteAnsweredNoKeepsTheRowAndSendsNothing) {
    store_target("12", "2026-03-01", "P001", 10);
    open_products();
    reset_calls();

    // A declined confirmation has to stop the delete before the row leaves the grid, so there is
    // nothing to undo or send.
    person_.confirm_answers = {false};
    products().remove();

    EXPECT_EQ(product_rows(), std::vector<std::string>{"P001=10"});
    EXPECT_EQ(calls("setMETAVNDPRODLOJA"), 0);
}

// Real refusals of the server: another user removed the store, or the row, in the meantime.
TEST_F(ProductEntry, ServerRefusalRemovesThePostedRow) {
    open_products("13");
    // Removed only after the month is open: the screen still works with store 13, and the refusal
    // comes from the server when the row is saved.
    sql("DELETE FROM LOJA WHERE CDFILIAL = '0001' AND CDLOJA = '13'");
    person_.take_messages();

    add_product("P002", "8");

    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Loja não cadastrada."});
    EXPECT_EQ(product_state(), State::Browse);
    EXPECT_TRUE(product_rows().empty());
    EXPECT_EQ(screen().cdsMETAVNDPRODLOJA->change_count(), 0);
    EXPECT_TRUE(stored_targets("13").empty());
    // The waiting animation must also end when the save is refused.
    EXPECT_FALSE(person_.wait_visible);
}

TEST_F(ProductEntry, ServerRefusalBringsTheDeletedRowBack) {
    store_target("12", "2026-03-01", "P001", 10);
    store_target("12", "2026-03-01", "P002", 20);
    open_products();
    // Deleted behind the screen's back, so the grid still shows P001 and the server no longer
    // finds the row it is asked to delete.
    sql("DELETE FROM METAVNDPRODLOJA WHERE CDPRODUTO = 'P001'");
    person_.take_messages();

    person_.confirm_answers = {true};
    products().remove();

    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Registro alterado ou excluído por outro usuário."});
    // The undo restores the screen's own copy and does not load the list again, so P001 is back in
    // the grid in its old place although the table holds only P002.
    EXPECT_EQ(product_rows(), (std::vector<std::string>{"P001=10", "P002=20"}));
    EXPECT_EQ(screen().cdsMETAVNDPRODLOJA->change_count(), 0);
    EXPECT_EQ(stored_targets(), std::vector<std::string>{"2026-03-01 P002=20"});
    EXPECT_FALSE(person_.wait_visible);
}

} // namespace
} // namespace objv::test
