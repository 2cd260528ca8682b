// Undoing the screen's last transfer from the routine menu: exactly the rows it wrote go, after
// the person confirms; a change made since makes the server refuse, and nothing goes.
#include "transfer_session.hpp"

namespace objv::test {
namespace {

// Shared setup for both tests: a transfer already written and the records of messages, questions
// and server calls emptied, so what a test then reads comes from the undo alone.
class Undo : public TransferSession {
protected:
    // Origin 0001/13 in March copied to 0001/12 and 0002/21 in May; the screen stays open.
    TfrmObjtVndAutomatico& transferred() {
        store_days("0001", "13", "2026-03-01", 31);
        auto& s = open_transfer();
        enter_origin("0001", "13");
        enter_periods("01/03/2026", "31/03/2026", "01/05/2026", "31/05/2026");
        // Each store is its two codes joined: "000112" is 0001/12 and "000221" is 0002/21.
        choose_lists({"0001", "0002"}, {"000112", "000221"});
        confirm(true);
        // March and May both have 31 days, so each destination should hold 31 rows; a failure here
        // points to the setup rather than to the undo.
        EXPECT_EQ(stored("0002", "21").size(), 31u);
        person_.take_messages();
        person_.questions.clear();
        person_.removal_questions.clear();
        // Without this, the calls made by the transfer would still be on record when a test counts
        // its own.
        reset_calls();
        return s;
    }
    void undo(TfrmObjtVndAutomatico& s) {
        act([&] { s.mnuDesfazer->user_click(); });
    }
};

TEST_F(Undo, RemovesExactlyTheLastTransferAfterTheQuestion) {
    auto& s = open_transfer();
    undo(s);
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Nenhuma transferência desta tela para desfazer."});
    // With no transfer made yet, the screen answers by itself and the server is not called.
    EXPECT_EQ(calls_of("setDesfazTransferencia"), 0);

    transferred();
    person_.confirm_answers = {false};
    undo(s);
    // Two destinations of 31 days each give the 62 rows named here and again in the closing
    // message.
    EXPECT_EQ(person_.questions, std::vector<std::string>{"Desfazer a última transferência? "
                                                          "Registros gravados por ela: 62."});
    EXPECT_EQ(person_.removal_questions, person_.questions) << "it removes rows: Enter says no";
    EXPECT_EQ(calls_of("setDesfazTransferencia"), 0);
    EXPECT_EQ(stored("0001", "12").size(), 31u);

    person_.confirm_answers = {true};
    undo(s);
    // The declined attempt made no call, so the count is exactly 1.
    EXPECT_EQ(calls_of("setDesfazTransferencia"), 1);
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Transferência desfeita; registros removidos: 62."});
    EXPECT_TRUE(stored("0001", "12").empty());
    EXPECT_TRUE(stored("0002", "21").empty());
    EXPECT_EQ(stored("0001", "13").size(), 31u) << "the origin stays";
    // Undone once: nothing left to undo.
    undo(s);
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Nenhuma transferência desta tela para desfazer."});
}

TEST_F(Undo, AChangeSinceTheTransferIsRefusedAndRemovesNothing) {
    auto& s = transferred();
    // Changes one of the 62 rows straight in the database, behind the screen's back.
    sql("UPDATE METAVNDLOJA SET VRMETAVNDLOJ = 1 WHERE CDFILIAL = '0002' AND CDLOJA = '21'"
        " AND DTMETAVNDLOJ = '2026-05-03'");
    person_.confirm_answers = {true};
    undo(s);
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"A transferência não pode ser desfeita: metas gravadas por "
                                       "ela foram alteradas ou excluídas depois."});
    // Store 0001/12 was not edited, yet its rows stay too: one changed row holds back the whole
    // undo, not just its own store.
    EXPECT_EQ(stored("0001", "12").size(), 31u);
    EXPECT_EQ(stored("0002", "21").size(), 31u);
}

} // namespace
} // namespace objv::test
