// The origin branch and store: lookups, change rules and the two checks, on leaving a field and
// on leaving the origin group.
#include "transfer_session.hpp"

namespace objv::test {
namespace {

using Origin = TransferSession;

TEST_F(Origin, ShortBranchIsPaddedOnExitWhichClearsTheStoreThenTheNameIsFilled) {
    auto& s = open_transfer();
    // A store already there, as a lookup would leave it.
    act([&] {
        // Set from code and not typed, so the store is present although no branch has been entered
        // yet.
        s.medLojaOrigem->set_text("12");
        s.edtLojaOrigem->set_text("Loja Doze");
    });
    type(*s.medFilialOrigem, "1");
    EXPECT_EQ(s.medLojaOrigem->text(), "") << "typing the branch is a change";
    // Typing has already cleared the store, so it is put back to observe what leaving the branch
    // field does on its own.
    act([&] { s.medLojaOrigem->set_text("12"); });

    // On exit "1" becomes "0001". That is a change of text, so it clears the store just as typing
    // does, and the name is looked up with the padded code.
    EXPECT_TRUE(focus(*s.medLojaOrigem));
    EXPECT_EQ(s.medFilialOrigem->text(), "0001");
    EXPECT_EQ(s.edtFilialOrigem->text(), "Matriz Centro");
    EXPECT_EQ(s.medLojaOrigem->text(), "") << "the padding changed the branch";
    EXPECT_EQ(s.edtLojaOrigem->text(), "");
    EXPECT_TRUE(person_.take_messages().empty());
}

TEST_F(Origin, BranchFieldChecksOnExit) {
    struct Case {
        const char* typed;
        const char* message; // nullptr: the focus moves on
        // The name must be empty after a failure too, so no name of an earlier branch stays beside
        // a code that was not found.
        const char* name_after;
    };
    const Case cases[] = {
        {"", "Filial deve ser informada.", ""},
        {"9", "Filial não cadastrada.", ""},
        {"0002", nullptr, "Filial Norte"},
    };
    auto& s = open_transfer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(*s.medFilialOrigem, c.typed);
        // focus() reports whether the move was allowed; a failing check keeps the focus in the
        // branch field.
        const bool moved = focus(*s.medLojaOrigem);
        EXPECT_EQ(moved, c.message == nullptr);
        EXPECT_EQ(focused(), moved ? "medLojaOrigem" : "medFilialOrigem");
        EXPECT_EQ(person_.take_messages(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(s.edtFilialOrigem->text(), c.name_after);
        // After the passing case the focus is in the store field, so it goes back for the next
        // entry.
        focus(*s.medFilialOrigem);
    }
}

TEST_F(Origin, StoreChecksOnItsOwnExitAndOnTheGroupExit) {
    struct Case {
        const char* branch;
        const char* store;
        const char* on_field_exit; // nullptr: passes
        // Leaving the group repeats the store check and then goes on to the origin period,
        // stopping at the first failure.
        const char* on_group_exit;
        const char* focus_after_group_exit;
    };
    const Case cases[] = {
        // An empty store passes the field but not the group.
        {"0001", "", nullptr, "Loja deve ser informada.", "medLojaOrigem"},
        // A store of another branch is not found in this one.
        {"0001", "21", "Loja não cadastrada.", "Loja não cadastrada.", "medLojaOrigem"},
        // The store passes; the group then asks for the origin period.
        {"0001", "12", nullptr, "Início do período origem deve ser informado.",
         "depPerOrigemInicial"},
    };
    auto& s = open_transfer();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.branch) + "/" + c.store);
        // The screen is shared by the cases, and the first one needs a store field that is really
        // empty.
        act([&] { s.medLojaOrigem->clear(); });
        enter_origin(c.branch, c.store);
        // Moving between the fields during entry may already have raised messages; those taken
        // below belong to the two moves that follow.
        person_.take_messages();
        // The period start is in the same group as the store, so this move runs the check of the
        // store field alone.
        EXPECT_EQ(focus(*s.depPerOrigemInicial), c.on_field_exit == nullptr);
        EXPECT_EQ(person_.take_messages(), c.on_field_exit
                                               ? std::vector<std::string>{c.on_field_exit}
                                               : std::vector<std::string>{});
        // This button is outside the origin group, so the checks of the whole group run and each
        // of the cases is refused.
        EXPECT_FALSE(focus(*s.rdbFilialLista));
        EXPECT_EQ(person_.take_messages(), std::vector<std::string>{c.on_group_exit});
        EXPECT_EQ(focused(), c.focus_after_group_exit);
        // A refused move must not select the button that was aimed at.
        EXPECT_FALSE(s.rdbFilialLista->checked());
    }
}

TEST_F(Origin, StoreTypedWithoutBranchIsNotFound) {
    auto& s = open_transfer();
    // Straight into the store field: the branch field was never left.
    type(*s.medLojaOrigem, "12");
    // The store is looked up within an empty branch and not found, so the message speaks of the
    // store although the branch is what is missing.
    EXPECT_FALSE(focus(*s.depPerOrigemFinal));
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Loja não cadastrada."});
    EXPECT_EQ(focused(), "medLojaOrigem");
    // The rejected code stays in the field, ready to be corrected.
    EXPECT_EQ(s.medLojaOrigem->text(), "12");
}

TEST_F(Origin, StoreFieldTakesSixDigitsWhenTyped) {
    auto& s = open_transfer();
    type(*s.medFilialOrigem, "0001");
    // The letter is dropped and does not use up a place: 12 and 3456 fill the six places, and 789
    // finds no room.
    type(*s.medLojaOrigem, "12a3456789");
    EXPECT_EQ(s.medLojaOrigem->text(), "123456");
}

TEST_F(Origin, LookupsFillCodeAndNameAndAnotherBranchClearsTheStore) {
    auto& s = open_transfer();
    // The scripted choice names a column and a value, and has to be queued before the lookup
    // opens.
    person_.row_choices.push_back(ScriptedPerson::RowChoice{"CDFILIAL", "0001"});
    click(*s.btpFilialOrigem);
    EXPECT_EQ(s.medFilialOrigem->text(), "0001");
    EXPECT_EQ(s.edtFilialOrigem->text(), "Matriz Centro");
    EXPECT_EQ(s.qryFilialOrigem->Query().record_count(), 3) << "every branch is listed";

    person_.row_choices.push_back(ScriptedPerson::RowChoice{"CDLOJA", "13"});
    click(*s.btpLoja);
    // The store lookup is limited to the branch in the field: stores 1, 12 and 13.
    EXPECT_EQ(s.qryLojaOrigem->Query().record_count(), 3) << "the stores of branch 0001";
    EXPECT_EQ(s.medLojaOrigem->text(), "13");
    EXPECT_EQ(s.edtLojaOrigem->text(), "Loja Treze");

    // The same branch again changes nothing.
    person_.row_choices.push_back(ScriptedPerson::RowChoice{"CDFILIAL", "0001"});
    click(*s.btpFilialOrigem);
    // What clears the store is a change of the branch text, not the use of the lookup.
    EXPECT_EQ(s.medLojaOrigem->text(), "13");
    EXPECT_EQ(s.edtLojaOrigem->text(), "Loja Treze");

    person_.row_choices.push_back(ScriptedPerson::RowChoice{"CDFILIAL", "0002"});
    click(*s.btpFilialOrigem);
    EXPECT_EQ(s.edtFilialOrigem->text(), "Filial Norte");
    // Store 13 belongs to branch 0001; keeping it under 0002 would leave a pair that does not
    // exist.
    EXPECT_EQ(s.medLojaOrigem->text(), "");
    EXPECT_EQ(s.edtLojaOrigem->text(), "");
    EXPECT_TRUE(person_.take_messages().empty());
}

TEST_F(Origin, StoreLookupOfABranchWithoutStoresSaysSo) {
    auto& s = open_transfer();
    type(*s.medFilialOrigem, "0003");
    // No row is queued, because without stores the lookup must give a message and not offer a row.
    click(*s.btpLoja);
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Não há loja cadastrada."});
    EXPECT_EQ(s.medLojaOrigem->text(), "");
}

// A registered store code the mask could not take by typing is kept whole, checked as it is and
// found.
TEST_F(Origin, LookedUpStoreLongerThanTheMaskIsKeptWhole) {
    auto& s = open_transfer();
    type(*s.medFilialOrigem, "0002");
    person_.row_choices.push_back(ScriptedPerson::RowChoice{"CDLOJA", "1234567"});
    click(*s.btpLoja);
    // Seven digits against the six the mask takes by typing: the lookup sets the text without
    // cutting it to 123456.
    EXPECT_EQ(s.medLojaOrigem->text(), "1234567");
    EXPECT_EQ(s.edtLojaOrigem->text(), "Loja Longa");

    // Leaving the field runs the store check on the full code. The texts are compared again
    // afterwards, as the exit must not shorten the code either.
    EXPECT_TRUE(focus(*s.depPerOrigemInicial));
    EXPECT_EQ(s.medLojaOrigem->text(), "1234567");
    EXPECT_EQ(s.edtLojaOrigem->text(), "Loja Longa");
    EXPECT_TRUE(person_.take_messages().empty());
}

} // namespace
} // namespace objv::test
