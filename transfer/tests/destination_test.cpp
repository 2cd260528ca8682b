// The destination choice: all branches or a list, all their stores or a list, the arguments the
// server gets from it, and its checks.
#include "transfer_session.hpp"

namespace objv::test {
namespace {

// Fixture for the destination tests. ready() fills in everything but the destination, so a test
// adds only its own choice, and args_of() then shows what that choice became in the server calls.
class Destination : public TransferSession {
protected:
    // A valid origin (branch 0001, store 13, March) and destination period (May), so that the
    // focus may leave the origin group and the destination checks are reached.
    TfrmObjtVndAutomatico& ready() {
        // ChecksOfTheChoice calls ready() several times in one test, so the seed runs only while
        // the table is empty. It stores March 1 to 31 with the values 100 to 130.
        if (count("SELECT COUNT(*) FROM METAVNDLOJA") == 0)
            store_days("0001", "13", "2026-03-01", 31);
        auto& s = open_transfer();
        enter_origin("0001", "13");
        enter_periods("01/03/2026", "31/03/2026", "01/05/2026", "31/05/2026");
        // Taking the messages also empties the list, so later checks see only the texts caused by
        // their own steps.
        EXPECT_EQ(person_.take_messages(), std::vector<std::string>{});
        return s;
    }

    // Looks at the first recorded call of this method only; call reset_calls() first when an
    // earlier one could match. If there was none, the one-element "<not sent>" makes the
    // comparison fail with a readable text.
    std::vector<std::string> args_of(const std::string& method) const {
        for (const auto& c : calls())
            if (c.method == method) {
                std::vector<std::string> out;
                for (std::size_t i = 0; i < c.args.size(); ++i)
                    out.push_back(c.text(i));
                return out;
            }
        return {"<not sent>"};
    }
};

TEST_F(Destination, AllBranchesAndAllStoresSendEmptyListsAndTheFlagT) {
    ready();
    confirm(false);
    // The order is branch list, its flag, store list, its flag, destination period. "All" travels
    // as an empty list with the flag "T", while a chosen list travels with an empty flag.
    EXPECT_EQ(args_of("getTestaObj"),
              (std::vector<std::string>{"", "T", "", "T", "2026-05-01", "2026-05-31"}));
    // Here the destination period comes first, and the origin store "13" stands between the store
    // list and its flag. The origin period and origin branch close the list.
    EXPECT_EQ(args_of("getConfMetaVndLoja"),
              (std::vector<std::string>{"2026-05-01", "2026-05-31", "", "T", "", "13", "T",
                                        "2026-03-01", "2026-03-31", "0001"}));
    // Every store of every branch received the month, the origin store itself included.
    for (const auto& [branch, store] : std::vector<std::pair<const char*, const char*>>{
             {"0001", "1"}, {"0001", "12"}, {"0001", "13"}, {"0002", "21"}, {"0002", "1234567"}}) {
        SCOPED_TRACE(std::string(branch) + "/" + store);
        const auto days = stored(branch, store);
        // Store 13 was also seeded with its March days, so the total size would not tell the
        // months apart. Only the May dates are counted.
        EXPECT_EQ(std::count_if(days.begin(), days.end(),
                                [](const std::string& d) { return d.starts_with("2026-05-"); }),
                  31);
    }
    // Each day keeps its value: day n of May has the value of day n of March.
    const auto store_12 = stored("0001", "12");
    const auto store_21 = stored("0002", "21");
    // front() and back() on an empty vector are undefined, so the test stops here if nothing was
    // stored.
    ASSERT_FALSE(store_12.empty());
    ASSERT_FALSE(store_21.empty());
    // stored() sorts by date, so front() is day 1 with 100 and back() is day 31 with 100 + 30 =
    // 130.
    EXPECT_EQ(store_12.front(), "2026-05-01=100");
    EXPECT_EQ(store_21.back(), "2026-05-31=130");
}

TEST_F(Destination, ListsSendTheChosenKeysAndEmptyFlagsAndReachOnlyThoseStores) {
    ready();
    // A store key is the branch code followed directly by the store code: "000112" is store 12 of
    // branch 0001, and "000221" is store 21 of branch 0002.
    choose_lists({"0001", "0002"}, {"000112", "000221"});
    EXPECT_EQ(stFiliaisDestino, "0001;0002");
    EXPECT_EQ(stLojasDestino, "000112;000221");
    confirm(false);
    EXPECT_EQ(args_of("getTestaObj"), (std::vector<std::string>{"0001;0002", "", "000112;000221",
                                                                "", "2026-05-01", "2026-05-31"}));
    EXPECT_EQ(
        args_of("getConfMetaVndLoja"),
        (std::vector<std::string>{"2026-05-01", "2026-05-31", "0001;0002", "", "000112;000221",
                                  "13", "", "2026-03-01", "2026-03-31", "0001"}));
    // The total size is enough here, because ready() seeds only store 13 and these stores had no
    // rows before.
    EXPECT_EQ(stored("0001", "12").size(), 31u);
    EXPECT_EQ(stored("0002", "21").size(), 31u);
    // Store 1 of branch 0001 ("00011") is part of the text "000112" but was not chosen.
    EXPECT_TRUE(stored("0001", "1").empty());
    // Its branch 0002 is in the branch list, but with a store list that is not enough: the store
    // itself must be chosen.
    EXPECT_TRUE(stored("0002", "1234567").empty());
}

TEST_F(Destination, ListButtonsFollowTheChoiceAndReselectingListStartsEmpty) {
    auto& s = ready();
    // Moving from all to the list turns the selection text from "T" into "", which means a list
    // with nothing chosen yet.
    select(*s.rdbFilialLista);
    EXPECT_TRUE(s.btpFilialDestino->enabled());
    EXPECT_EQ(stFiliaisDestino, "");
    person_.list_choices.push_back(std::vector<std::string>{"0002"});
    click(*s.btpFilialDestino);
    EXPECT_EQ(stFiliaisDestino, "0002");

    // Clicking the selected button again runs nothing: the list stays.
    select(*s.rdbFilialLista);
    EXPECT_EQ(stFiliaisDestino, "0002");

    select(*s.rdbFilialTodos);
    EXPECT_FALSE(s.btpFilialDestino->enabled());
    EXPECT_EQ(stFiliaisDestino, "T");
    select(*s.rdbFilialLista);
    EXPECT_EQ(stFiliaisDestino, "") << "the list chosen before is lost";

    // The same for the stores.
    select(*s.rdbFilialTodos);
    select(*s.rdbLojaLista);
    EXPECT_TRUE(s.btpLojaDestino->enabled());
    person_.list_choices.push_back(std::vector<std::string>{"000221"});
    click(*s.btpLojaDestino);
    EXPECT_EQ(stLojasDestino, "000221");
    select(*s.rdbLojaTodos);
    EXPECT_FALSE(s.btpLojaDestino->enabled());
    EXPECT_EQ(stLojasDestino, "T");
    select(*s.rdbLojaLista);
    EXPECT_EQ(stLojasDestino, "");
}

TEST_F(Destination, BranchListOffersEveryBranchAndKeepsTheChoiceWhenCancelled) {
    auto& s = ready();
    select(*s.rdbFilialLista);
    person_.list_choices.push_back(std::vector<std::string>{"0001", "0003"});
    click(*s.btpFilialDestino);
    // The checks below index the first offer, so the test must stop if no list was opened.
    ASSERT_EQ(person_.offered_keys.size(), 1u);
    EXPECT_EQ(person_.offered_keys[0], (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(person_.list_titles[0], "Filial");

    // A queued nullopt is the person cancelling the dialog, which differs from confirming it with
    // an empty list.
    person_.list_choices.push_back(std::nullopt);
    click(*s.btpFilialDestino);
    EXPECT_EQ(stFiliaisDestino, "0001;0003");
}

TEST_F(Destination, StoreListOffersTheStoresOfTheBranchesChosenWhenItOpens) {
    struct Case {
        std::vector<std::string> branches; // empty: "Todas"
        std::vector<std::string> offered;
    };
    // The keys are the texts of branch and store joined, ordered by branch and then by store.
    const Case cases[] = {
        // Store codes are texts: "1234567" comes before "21".
        {{}, {"00011", "000112", "000113", "00021234567", "000221"}},
        {{"0002"}, {"00021234567", "000221"}},
        {{"0001"}, {"00011", "000112", "000113"}},
    };
    auto& s = ready();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.branches.empty() ? "Todas" : c.branches.front());
        // Going back to all stores makes the later click on the list button a real change. Without
        // it the button would still be selected from the previous case and the click would run
        // nothing.
        select(*s.rdbLojaTodos);
        if (c.branches.empty()) {
            select(*s.rdbFilialTodos);
        } else {
            // Passing through all branches first clears the previous case's list, for the same
            // reason as with the stores.
            select(*s.rdbFilialTodos);
            select(*s.rdbFilialLista);
            person_.list_choices.push_back(c.branches);
            click(*s.btpFilialDestino);
        }
        select(*s.rdbLojaLista);
        person_.list_choices.push_back(std::vector<std::string>{c.offered.back()});
        click(*s.btpLojaDestino);
        ASSERT_FALSE(person_.offered_keys.empty());
        EXPECT_EQ(person_.offered_keys.back(), c.offered);
        EXPECT_EQ(person_.list_titles.back(), "Loja");
        EXPECT_EQ(stLojasDestino, c.offered.back());
    }

    // Changing the branches afterwards leaves the chosen stores as they were.
    select(*s.rdbFilialTodos);
    // "000113" is the last key offered in the final case, the one for branch 0001.
    EXPECT_EQ(stLojasDestino, "000113");
    EXPECT_TRUE(s.rdbLojaLista->checked());
}

TEST_F(Destination, ChecksOfTheChoice) {
    struct Case {
        const char* what;
        std::vector<std::string> branches; // empty with list_branches: nothing chosen
        bool list_branches;
        bool list_stores; // with nothing chosen
        // nullptr means that the focus may leave the branch group without a message.
        const char* on_leaving_branch_group;
        const char* at_confirmation;
        const char* focus;
    };
    const Case cases[] = {
        {"branch list with nothing chosen",
         {},
         true,
         false,
         "Filial deve ser informada.",
         "Filial deve ser informada.",
         "rdbFilialLista"},
        {"store list with nothing chosen",
         {"0002"},
         true,
         true,
         nullptr,
         "Loja deve ser informada.",
         "rdbLojaLista"},
        {"all stores of branches without stores",
         {"0003"},
         true,
         false,
         nullptr,
         "Loja não cadastrada.",
         "rdbLojaLista"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = ready();
        select(*s.rdbFilialLista);
        // For the first case this queues an empty vector: the dialog is confirmed with nothing
        // chosen.
        person_.list_choices.push_back(c.branches);
        click(*s.btpFilialDestino);
        // Leaving the branch group for the store group; leaving that one checks nothing.
        const bool left = focus(*s.rdbLojaTodos);
        EXPECT_EQ(left, c.on_leaving_branch_group == nullptr);
        EXPECT_EQ(person_.take_messages(), c.on_leaving_branch_group
                                               ? std::vector<std::string>{c.on_leaving_branch_group}
                                               : std::vector<std::string>{});
        // The store list is selected but never opened. Leaving its group stays silent, so the
        // missing store is reported only at confirmation.
        if (c.list_stores) {
            select(*s.rdbLojaLista);
            EXPECT_TRUE(focus(*s.depPerDestinoInicial));
            EXPECT_EQ(person_.take_messages(), std::vector<std::string>{});
        }
        // Calls made while filling in the screen are dropped, so the check below speaks of the
        // confirmation alone.
        reset_calls();
        // No answer is queued, because a refused confirmation must not reach the completion
        // question.
        confirm();
        EXPECT_EQ(person_.take_messages(), std::vector<std::string>{c.at_confirmation});
        EXPECT_EQ(focused(), c.focus);
        // The streamed front() is evaluated only when the check fails, and the list is then not
        // empty.
        EXPECT_TRUE(calls().empty()) << calls().front().method;
        // The choice is left as it was; the focus does not select a button.
        EXPECT_TRUE(s.rdbFilialLista->checked());
        // In the third case the focus lands on rdbLojaLista while all stores remains selected, so
        // this expects false.
        EXPECT_EQ(s.rdbLojaLista->checked(), c.list_stores);
        act([&] { s.close(); }); // the next case starts on a fresh screen
    }
}

TEST_F(Destination, ListsThatHaveNothingToOfferSaySo) {
    auto& s = ready();
    select(*s.rdbFilialLista);
    // Branch 0003 is registered but has no store, so the store list would be empty.
    person_.list_choices.push_back(std::vector<std::string>{"0003"});
    click(*s.btpFilialDestino);
    select(*s.rdbLojaLista);
    click(*s.btpLojaDestino);
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Loja não cadastrada."});
    EXPECT_EQ(focused(), "rdbLojaLista");
    EXPECT_EQ(person_.offered_keys.size(), 1u) << "only the branch list was offered";

    // No branch at all.
    sql("DELETE FROM METAVNDLOJA");
    sql("DELETE FROM VNDREALLOJA");
    sql("DELETE FROM LOJA");
    sql("DELETE FROM FILIAL");
    select(*s.rdbFilialTodos);
    select(*s.rdbFilialLista);
    // No choice is queued: if the empty list opened after all, choose_rows() would fail the test.
    click(*s.btpFilialDestino);
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Filial deve ser informada."});
    EXPECT_EQ(focused(), "rdbFilialLista");
    EXPECT_EQ(person_.offered_keys.size(), 1u);
}

} // namespace
} // namespace objv::test
