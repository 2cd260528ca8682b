// The origin and destination periods: each complete and in order, and the two alike in start
// day, end day and number of days.
#include "transfer_session.hpp"

namespace objv::test {
namespace {

using Periods = TransferSession;

// Dates are kept as the texts typed into the editors, so empty and impossible dates can be cases
// too.
struct PeriodCase {
    const char* what;
    const char *origin_first, *origin_last, *dest_first, *dest_last;
    const char* message; // nullptr: the periods pass and the destination test is sent
    // The editor that must have the focus after the message; nullptr where the periods pass.
    const char* focus;
    // Leaving a group checks it, so a faulty period that was not typed last would raise its
    // message during entry and stop the case before the confirmation.
    bool destination_typed_last; // the faulty period is typed last, the other one passes first
};

// Each case on a fresh screen, confirmed with branch 0001 store 12 and all destinations.
const PeriodCase kCases[] = {
    {"whole months of 31 days", "01/03/2026", "31/03/2026", "01/05/2026", "31/05/2026", nullptr,
     nullptr, false},
    {"end days 31 and 30", "01/03/2026", "31/03/2026", "01/04/2026", "30/04/2026",
     "Dia do período origem deve ser igual ao dia do período destino.", "depPerDestinoFinal",
     false},
    {"February then March to the 28th", "01/02/2026", "28/02/2026", "01/03/2026", "28/03/2026",
     nullptr, nullptr, false},
    {"31 days against 28", "10/01/2026", "10/02/2026", "10/02/2026", "10/03/2026",
     "Período origem e período destino devem ter o mesmo número de dias.", "depPerDestinoFinal",
     false},
    {"same length, start days differ", "05/01/2026", "10/01/2026", "06/01/2026", "11/01/2026",
     "Dia do período origem deve ser igual ao dia do período destino.", "depPerDestinoInicial",
     false},
    {"one day each, same day of the month", "15/03/2026", "15/03/2026", "15/04/2026", "15/04/2026",
     nullptr, nullptr, false},
    {"one day each, other day of the month", "15/03/2026", "15/03/2026", "16/03/2026", "16/03/2026",
     "Dia do período origem deve ser igual ao dia do período destino.", "depPerDestinoInicial",
     false},
    {"the same period", "01/03/2026", "31/03/2026", "01/03/2026", "31/03/2026", nullptr, nullptr,
     false},
    {"overlapping periods of 59 days", "01/01/2026", "01/03/2026", "01/02/2026", "01/04/2026",
     nullptr, nullptr, false},
    {"origin start empty", "", "31/03/2026", "01/05/2026", "31/05/2026",
     "Início do período origem deve ser informado.", "depPerOrigemInicial", false},
    {"origin end empty", "01/03/2026", "", "01/05/2026", "31/05/2026",
     "Final do período origem deve ser informado.", "depPerOrigemFinal", false},
    {"origin reversed", "31/03/2026", "01/03/2026", "01/05/2026", "31/05/2026",
     "Final do período origem não pode ser menor que início do período origem.",
     "depPerOrigemInicial", false},
    {"origin end not a date", "01/03/2026", "31/02/2026", "01/05/2026", "31/05/2026",
     "Data inválida.", "depPerOrigemFinal", false},
    {"destination start empty", "01/03/2026", "31/03/2026", "", "31/05/2026",
     "Início do período destino deve ser informado.", "depPerDestinoInicial", true},
    {"destination end empty", "01/03/2026", "31/03/2026", "01/05/2026", "",
     "Final do período destino deve ser informado.", "depPerDestinoFinal", true},
    {"destination reversed", "01/03/2026", "31/03/2026", "31/05/2026", "01/05/2026",
     "Final do período destino  não pode ser menor que início do período destino.",
     "depPerDestinoFinal", true},
};

// The day test comes before the length test: 31/03 against 30/04 fails on the end day although the
// lengths differ too. The length decides only when both days agree, as with 10/01 to 10/02 and
// 10/02 to 10/03, which span 31 and 28 days. A difference in the start day puts the focus on the
// destination start, one in the end day or the length on the destination end.
TEST_F(Periods, ConfirmationChecksBothPeriodsAndTheirLikeness) {
    // Opened once and left open, since confirming needs this screen; only the transfer screen is
    // renewed for each case.
    open_sales_target();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        auto& s = open_transfer();
        auto type_origin = [&] {
            type(*s.depPerOrigemInicial, c.origin_first);
            type(*s.depPerOrigemFinal, c.origin_last);
        };
        auto type_destination = [&] {
            type(*s.depPerDestinoInicial, c.dest_first);
            type(*s.depPerDestinoFinal, c.dest_last);
        };
        if (c.destination_typed_last) {
            enter_origin("0001", "12");
            type_origin();
            type_destination();
        } else {
            // The destination is valid in these cases, so the focus can leave it. The origin comes
            // last and the focus stays in its end editor, its faults not yet checked.
            type_destination();
            enter_origin("0001", "12");
            type_origin();
        }
        // Ends the test if entry raised a message, because the message expected below must come
        // from the confirm button.
        ASSERT_EQ(person_.take_messages(), std::vector<std::string>{}) << "while typing";
        reset_calls();
        // Queued in case a passing transfer gets as far as the question; "no" then closes the
        // screen.
        person_.confirm_answers = {false};

        click(*s.sbtConfirma);

        const auto messages = person_.take_messages();
        if (c.message) {
            EXPECT_EQ(messages, std::vector<std::string>{c.message});
            EXPECT_EQ(focused(), c.focus);
            // A fault in the periods is found before anything is sent to the server.
            EXPECT_TRUE(calls().empty());
            // The texts are compared as typed, so even 31/02/2026 must neither be corrected nor
            // cleared.
            EXPECT_EQ(s.depPerOrigemInicial->text(), c.origin_first) << "dates stay as entered";
            EXPECT_EQ(s.depPerOrigemFinal->text(), c.origin_last);
            EXPECT_EQ(s.depPerDestinoInicial->text(), c.dest_first);
            EXPECT_EQ(s.depPerDestinoFinal->text(), c.dest_last);
        } else {
            // How many calls follow depends on the stored targets, so only the first one is fixed;
            // it must exist before it is read.
            ASSERT_GE(calls().size(), 1u);
            EXPECT_EQ(calls()[0].method, "getTestaObj");
            // Argument 4 of the destination test is the first destination day, sent as an ISO
            // date: 01/05/2026 becomes 2026-05-01.
            EXPECT_EQ(calls()[0].text(4),
                      wire::format_iso_date(*s.depPerDestinoInicial->GetDate()));
            // A later message is allowed, such as the one for an origin without targets. One that
            // contains "período" would come from a period check or from a destination already
            // filled, and fails the case.
            for (const auto& m : messages)
                EXPECT_EQ(m.find("período"), std::string::npos) << m;
        }
        // An answer that was not used must not be left for the next case.
        person_.confirm_answers.clear();
        // The screen stays open after a message and closes after "no", so both outcomes have to be
        // handled before the next opening.
        if (transfer_open())
            act([&] { s.close(); });
    }
}

TEST_F(Periods, LeavingAPeriodChecksItWithItsOwnFocusRule) {
    auto& s = open_transfer();
    enter_origin("0001", "12");
    type(*s.depPerOrigemInicial, "31/03/2026");
    type(*s.depPerOrigemFinal, "01/03/2026");
    // Leaving the origin group: the origin start takes the focus.
    EXPECT_FALSE(focus(*s.depPerDestinoInicial));
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{
                  "Final do período origem não pode ser menor que início do período origem."});
    // For a reversed origin the focus goes to the start, while a reversed destination sends it to
    // the end; the two rules differ and are checked separately.
    EXPECT_EQ(focused(), "depPerOrigemInicial");

    // The origin must be put right first, because typing the destination means leaving the origin
    // group.
    type(*s.depPerOrigemInicial, "01/03/2026");
    type(*s.depPerOrigemFinal, "31/03/2026");
    type(*s.depPerDestinoInicial, "31/05/2026");
    type(*s.depPerDestinoFinal, "01/05/2026");
    ASSERT_EQ(person_.take_messages(), std::vector<std::string>{});
    // Leaving the destination period group: its end takes the focus.
    EXPECT_FALSE(focus(*s.rdbLojaLista));
    // The text has two spaces after the first "destino", and the comparison is exact, so they must
    // be kept.
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Final do período destino  não pode ser menor que início "
                                       "do período destino."});
    EXPECT_EQ(focused(), "depPerDestinoFinal");
    EXPECT_FALSE(s.rdbLojaLista->checked());

    // Moving inside the group checks only the editor left.
    type(*s.depPerDestinoFinal, "");
    // An empty editor passes its own exit check; that it must be filled is a rule of the group,
    // which this move does not leave.
    EXPECT_TRUE(focus(*s.depPerDestinoInicial));
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{});
    // Now the group is left, and the same empty end that passed a moment ago is refused.
    EXPECT_FALSE(focus(*s.medFilialOrigem));
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{"Final do período destino deve ser informado."});
    EXPECT_EQ(focused(), "depPerDestinoFinal");
}

TEST_F(Periods, AnEditorHoldingNoDateKeepsTheFocusWhenLeft) {
    auto& s = open_transfer();
    enter_origin("0001", "12");
    type(*s.depPerOrigemInicial, "30/02/2026");
    // Both editors are in the origin group, yet the move is refused: a text that is no date fails
    // on the editor's own exit, unlike an empty one.
    EXPECT_FALSE(focus(*s.depPerOrigemFinal));
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Data inválida."});
    EXPECT_EQ(focused(), "depPerOrigemInicial");
    // The impossible date stays as typed, so it can be corrected in place.
    EXPECT_EQ(s.depPerOrigemInicial->text(), "30/02/2026");
}

} // namespace
} // namespace objv::test
