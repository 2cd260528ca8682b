// The confirm button: every check again, the destination test, the origin read, the copy, and
// the question that resets or closes the screen.
#include "transfer_session.hpp"

#include "objv/server/admin.hpp"

#include <algorithm>

namespace objv::test {
namespace {

// Each test stages a valid transfer with ready(), presses the confirm button through
// confirm(answer), and then compares the call log, the messages, the questions and the stored
// targets.
class Confirm : public TransferSession {
protected:
    // Origin 0001/13 in March, destinations 0001/12 and 0002/21 in May.
    TfrmObjtVndAutomatico& ready(bool origin_has_targets = true) {
        // With false, no targets are stored for the origin, so the destination test passes and the
        // origin read finds nothing.
        if (origin_has_targets)
            store_days("0001", "13", "2026-03-01", 31);
        auto& s = open_transfer();
        enter_origin("0001", "13");
        enter_periods("01/03/2026", "31/03/2026", "01/05/2026", "31/05/2026");
        choose_lists({"0001", "0002"}, {"000112", "000221"});
        // Entry must raise no message, so that whatever a test takes later comes from the
        // confirmation.
        EXPECT_EQ(person_.take_messages(), std::vector<std::string>{});
        // The call log and the wait list are emptied after the entries, so index 0 of calls() is
        // the first call the confirmation makes.
        reset_calls();
        person_.wait_kinds.clear();
        // Whether the wait animation showed while each call was made.
        before_call = [this](const std::string&) {
            // The hook is installed after the reset, so entry n here belongs to entry n of
            // methods().
            shown_during_call_.push_back(person_.wait_visible);
        };
        return s;
    }

    // Comparing this whole list checks the order of the calls and also that no further call was
    // made.
    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& c : calls())
            out.push_back(c.method);
        return out;
    }

    // Grows only while the hook from ready() is in place; a test that assigns before_call itself
    // stops the recording.
    std::vector<bool> shown_during_call_;
};

TEST_F(Confirm, TransferCopiesTheOriginAndYesResetsTheScreen) {
    auto& s = ready();
    confirm(true);

    EXPECT_EQ(methods(), (std::vector<std::string>{"getTestaObj", "getMetaVndLoja",
                                                   "getMesesAprovados", "getConfMetaVndLoja"}));
    EXPECT_EQ(calls()[1].text(0), "0001");
    EXPECT_EQ(calls()[1].text(1), "13");
    EXPECT_EQ(calls()[1].text(2), "2026-03-01");
    EXPECT_EQ(calls()[1].text(3), "2026-03-31");
    EXPECT_EQ(person_.wait_kinds, (std::vector<int>{6, 6, 6, 6}));
    EXPECT_EQ(shown_during_call_, (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(person_.wait_visible);
    EXPECT_EQ(
        person_.questions,
        std::vector<std::string>{"Transferência terminada. Deseja realizar outra transferência ?"});
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{});
    EXPECT_EQ(stored("0001", "12").size(), 31u);
    const auto store_21 = stored("0002", "21");
    ASSERT_EQ(store_21.size(), 31u);
    EXPECT_EQ(store_21.front(), "2026-05-01=100");

    // Reset for another transfer: as after the first activation, the focus on the branch.
    ASSERT_TRUE(transfer_open());
    expect_fresh_entries();
    EXPECT_EQ(focused(), "medFilialOrigem");

    // The reset screen takes the next transfer: April of store 0001/13 to June of 0001/1.
    store_days("0001", "13", "2026-04-01", 30);
    reset_calls();
    type(*s.medFilialOrigem, "1");
    type(*s.medLojaOrigem, "13");
    enter_periods("01/04/2026", "30/04/2026", "01/06/2026", "30/06/2026");
    choose_lists({"0001"}, {"00011"});
    confirm(false);
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{});
    EXPECT_EQ(calls_of("getConfMetaVndLoja"), 1);
    EXPECT_EQ(stored("0001", "1").size(), 30u);
    EXPECT_FALSE(transfer_open());
}

TEST_F(Confirm, NoClosesTheScreenAndTheNextOpeningIsFresh) {
    ready();
    confirm(false);
    EXPECT_EQ(calls_of("getConfMetaVndLoja"), 1);
    EXPECT_FALSE(transfer_open());
    // Not being found by name shows that the form was released and not just hidden. The reference
    // from ready() would be stale by now, which is why the test does not keep it.
    EXPECT_EQ(tk::app().find_form("frmObjtVndAutomatico"), nullptr);

    auto& again = open_transfer();
    EXPECT_EQ(again.medFilialOrigem->text(), "");
    EXPECT_EQ(again.depPerDestinoFinal->text(), "");
    EXPECT_TRUE(again.rdbFilialTodos->checked());
    EXPECT_TRUE(again.rdbLojaTodos->checked());
    EXPECT_EQ(stFiliaisDestino, "T");
    EXPECT_EQ(stLojasDestino, "T");
}

// One destination store holding a target in the period stops the whole transfer: the others
// get nothing either.
TEST_F(Confirm, DestinationAlreadyHoldingTargetsStopsEverything) {
    auto& s = ready();
    // A single day, 10 May, inside 01/05 to 31/05 is enough to block the 62 rows the two stores
    // would receive.
    store_days("0002", "21", "2026-05-10", 1);
    confirm(true);
    EXPECT_EQ(
        person_.take_messages(),
        std::vector<std::string>{"Já existem dados gravados para o período destino informado"});
    EXPECT_EQ(methods(), std::vector<std::string>{"getTestaObj"});
    // The dataset holds the one row that the destination test found.
    EXPECT_EQ(s.cdsTestaObjt->record_count(), 1);
    // A "yes" was ready, but the question belongs to a finished copy and must not appear here.
    EXPECT_TRUE(person_.questions.empty());
    EXPECT_FALSE(person_.wait_visible);
    EXPECT_TRUE(stored("0001", "12").empty());
    EXPECT_EQ(stored("0002", "21"), std::vector<std::string>{"2026-05-10=100"});
    EXPECT_EQ(s.medLojaOrigem->text(), "13") << "the entries stay";
    EXPECT_EQ(stLojasDestino, "000112;000221");
}

TEST_F(Confirm, OriginWithoutTargetsStopsAfterTheDestinationTest) {
    auto& s = ready(false);
    confirm(true);
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Não existem dados para origem informada."});
    EXPECT_EQ(methods(), (std::vector<std::string>{"getTestaObj", "getMetaVndLoja"}));
    // The focus goes to the branch, the first origin field, although the period could equally be
    // the entry to correct.
    EXPECT_EQ(focused(), "medFilialOrigem");
    EXPECT_TRUE(s.cdsMetaVndLoja->is_empty());
    EXPECT_TRUE(person_.questions.empty());
    EXPECT_FALSE(person_.wait_visible);
    EXPECT_EQ(person_.wait_kinds, (std::vector<int>{6, 6}));
    EXPECT_TRUE(stored("0001", "12").empty());
    EXPECT_EQ(s.depPerDestinoInicial->text(), "01/05/2026");
}

// A destination branch whose destination month is approved stops the transfer in the screen's
// own checks: the copy is never asked for, and the person reads which month of which branch.
TEST_F(Confirm, AnApprovedDestinationMonthStopsTheTransferBeforeTheCopy) {
    auto& s = ready();
    server::admin::approve_month(db_url(), "0002", "05/2026", false, "teste");
    confirm(true);
    EXPECT_EQ(
        person_.take_messages(),
        std::vector<std::string>{"Mês 05/2026 da filial 0002 aprovado: alterações bloqueadas."});
    EXPECT_EQ(methods(),
              (std::vector<std::string>{"getTestaObj", "getMetaVndLoja", "getMesesAprovados"}));
    EXPECT_EQ(focused(), "depPerDestinoInicial");
    EXPECT_TRUE(person_.questions.empty());
    EXPECT_TRUE(stored("0001", "12").empty());
    EXPECT_TRUE(stored("0002", "21").empty());
    EXPECT_EQ(s.depPerDestinoInicial->text(), "01/05/2026");

    // The same transfer into July, which nobody approved, goes through.
    reset_calls();
    enter_periods("01/03/2026", "31/03/2026", "01/07/2026", "31/07/2026");
    confirm(true);
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{});
    EXPECT_EQ(stored("0002", "21").size(), 31u);
}

// Another planner fills a destination between the test and the copy: the server refuses the
// copy, the person reads its text, and no question follows.
TEST_F(Confirm, ServerRefusingTheCopyAsksNothingAndLeavesTheEntries) {
    auto& s = ready();
    before_call = [this](const std::string& method) {
        if (method == "getConfMetaVndLoja")
            store_days("0001", "12", "2026-05-20", 1);
    };
    confirm(true);
    EXPECT_EQ(methods(), (std::vector<std::string>{"getTestaObj", "getMetaVndLoja",
                                                   "getMesesAprovados", "getConfMetaVndLoja"}));
    EXPECT_EQ(
        person_.take_messages(),
        std::vector<std::string>{"Já existem dados gravados para o período destino informado"});
    EXPECT_TRUE(person_.questions.empty());
    EXPECT_FALSE(person_.wait_visible);
    EXPECT_TRUE(transfer_open());
    EXPECT_EQ(stored("0001", "12"), std::vector<std::string>{"2026-05-20=100"});
    EXPECT_TRUE(stored("0002", "21").empty());
    EXPECT_EQ(s.medFilialOrigem->text(), "0001");
    EXPECT_EQ(s.medLojaOrigem->text(), "13");
    EXPECT_EQ(s.depPerOrigemFinal->text(), "31/03/2026");
    EXPECT_TRUE(s.rdbLojaLista->checked());
}

TEST_F(Confirm, LostServerStopsAtTheFirstCallAndAsksNothing) {
    auto& s = ready();
    // Stopped after the entries are complete. The repeated checks still pass without the server,
    // as the log reaches getTestaObj.
    stop_server();
    confirm(true);
    EXPECT_EQ(methods(), std::vector<std::string>{"getTestaObj"});
    const auto messages = person_.take_messages();
    // The wording is left open, so only one non-empty message is required; the size is asserted
    // before the element is read.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].empty());
    EXPECT_TRUE(person_.questions.empty());
    EXPECT_FALSE(person_.wait_visible);
    EXPECT_EQ(s.medLojaOrigem->text(), "13");
}

// The confirmation runs every check again: an entry that passed when it was typed may not pass
// any more.
TEST_F(Confirm, ChecksRunAgainAndAFailureSendsNothing) {
    auto& s = ready(false);
    // The store was found when it was typed and disappears afterwards, so only a fresh lookup at
    // the confirmation can notice.
    sql("DELETE FROM LOJA WHERE CDFILIAL = '0001' AND CDLOJA = '13'");
    confirm(true);
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Loja não cadastrada."});
    EXPECT_EQ(focused(), "medLojaOrigem");
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(person_.wait_kinds.empty());
    EXPECT_TRUE(person_.questions.empty());
    // The name filled in at entry is cleared once the code is no longer found, so no old name
    // stays beside it.
    EXPECT_EQ(s.edtLojaOrigem->text(), "");
}

} // namespace
} // namespace objv::test
