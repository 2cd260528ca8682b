// The transfer screen's life: one instance, a fresh one after closing, entries kept while
// switching windows, and the sales-target screen closed underneath it.
#include "transfer_session.hpp"

namespace objv::test {
namespace {

using TransferScreen = TransferSession;

TEST_F(TransferScreen, OpensAsVnd06802WithEverythingEmptyAndBothAllChoices) {
    // The origin name fields checked at the end are disabled because they only display the name
    // belonging to a typed code.
    auto& s = open_transfer();
    EXPECT_EQ(s.caption(), "Transferência de Objetivos de Vendas");
    EXPECT_EQ(s.lblCodTela->caption(), "VND06802");
    EXPECT_EQ(s.help_context(), 13006802);
    EXPECT_EQ(s.help_file(), "PdvHelp.hlp");
    EXPECT_EQ(s.window_kind(), tk::WindowKind::MdiChild);
    EXPECT_EQ(s.bounds(), (tk::Bounds{195, 151, 491, 330}));
    EXPECT_EQ(tk::app().active_form(), &s);

    expect_fresh_entries();
    EXPECT_FALSE(s.edtFilialOrigem->enabled());
    EXPECT_FALSE(s.edtLojaOrigem->enabled());
}

TEST_F(TransferScreen, OriginFieldsCarryTheirMasksAndTheFormsTabOrder) {
    auto& s = open_transfer();
    EXPECT_EQ(s.medFilialOrigem->mask().spec(), ">aaaa;0; ");
    EXPECT_EQ(s.medFilialOrigem->max_length(), 4);
    EXPECT_EQ(s.medLojaOrigem->mask().spec(), "999999;0; ");
    EXPECT_EQ(s.medLojaOrigem->max_length(), 6);

    // The two origin name fields and the two list buttons are missing from the sequence; all four
    // are disabled on a fresh screen.
    std::vector<std::string> order;
    for (auto* c : s.tab_sequence())
        order.push_back(c->name());
    const std::vector<std::string> expected = {
        "medFilialOrigem",      "medLojaOrigem",      "depPerOrigemInicial", "depPerOrigemFinal",
        "rdbFilialTodos",       "rdbFilialLista",     "rdbLojaTodos",        "rdbLojaLista",
        "depPerDestinoInicial", "depPerDestinoFinal", "edtReajuste"};
    EXPECT_EQ(order, expected);
}

TEST_F(TransferScreen, TransferButtonAndCtrlTOpenTheSameSingleScreen) {
    auto& sales = open_sales_target();
    auto& first = open_transfer();
    type(*first.medFilialOrigem, "0001");

    // Ctrl+T from the sales-target screen brings the open transfer screen forward unchanged.
    tk::app().activate(sales);
    act([&] { sales.user_shortcut(tk::shortcut(tk::kCtrl, 'T')); });
    // The addresses are compared: a second screen with equal contents would not pass.
    EXPECT_EQ(&screen(), &first);
    EXPECT_EQ(tk::app().active_form(), &first);
    EXPECT_EQ(first.medFilialOrigem->text(), "0001");

    tk::app().activate(sales);
    click(*sales.sbtAutomatico);
    EXPECT_EQ(&screen(), &first);
    // Counting the application's forms by class catches an extra instance that the pointer to the
    // current screen would not reveal. Each match adds true, that is 1.
    int transfer_screens = 0;
    for (auto* f : tk::app().forms())
        transfer_screens += f->class_name() == "TfrmObjtVndAutomatico";
    EXPECT_EQ(transfer_screens, 1);
}

TEST_F(TransferScreen, SwitchingWindowsKeepsEveryEntry) {
    auto& sales = open_sales_target();
    auto& s = open_transfer();
    enter_origin("0001", "12");
    enter_periods("01/03/2026", "31/03/2026", "01/05/2026", "31/05/2026");
    select(*s.rdbFilialLista);
    person_.list_choices.push_back(std::vector<std::string>{"0002"});
    click(*s.btpFilialDestino);

    // The focus leaves the transfer screen and comes back with all fields filled, and neither step
    // may reset or reload an entry.
    tk::app().activate(sales);
    tk::app().activate(s);

    EXPECT_EQ(s.medFilialOrigem->text(), "0001");
    EXPECT_EQ(s.edtFilialOrigem->text(), "Matriz Centro");
    EXPECT_EQ(s.medLojaOrigem->text(), "12");
    EXPECT_EQ(s.depPerOrigemInicial->text(), "01/03/2026");
    EXPECT_EQ(s.depPerDestinoFinal->text(), "31/05/2026");
    EXPECT_TRUE(s.rdbFilialLista->checked());
    // The selection texts are kept outside the screen object, so they are checked apart from its
    // controls.
    EXPECT_EQ(stFiliaisDestino, "0002");
    EXPECT_EQ(stLojasDestino, "T");
}

TEST_F(TransferScreen, ClosingReleasesItAndTheNextOpeningStartsAfresh) {
    auto& s = open_transfer();
    enter_origin("0001", "12");
    enter_periods("01/03/2026", "31/03/2026", "01/05/2026", "31/05/2026");
    // This changes the store text from "T" to "", so the "T" expected after reopening proves a
    // reset and not a leftover.
    select(*s.rdbLojaLista);
    // From here on s must not be used; the checks ask the application and then take a new
    // reference.
    act([&] { s.close(); });
    EXPECT_FALSE(transfer_open());
    EXPECT_EQ(tk::app().find_form("frmObjtVndAutomatico"), nullptr);

    auto& again = open_transfer();
    EXPECT_EQ(again.medFilialOrigem->text(), "");
    EXPECT_EQ(again.depPerOrigemInicial->text(), "");
    EXPECT_TRUE(again.rdbLojaTodos->checked());
    EXPECT_EQ(stLojasDestino, "T");
}

// The transfer screen outlives the sales-target screen whose connection it uses: confirming
// then says so and sends nothing; once that screen is open again the transfer goes through.
TEST_F(TransferScreen, ConfirmWhileTheSalesTargetScreenIsClosedSendsNothingUntilItIsOpenAgain) {
    // Store 12 is the origin in this test, so it needs the March days that the transfer copies.
    store_days("0001", "12", "2026-03-01", 31);
    auto& sales = open_sales_target();
    auto& s = open_transfer();
    enter_origin("0001", "12");
    enter_periods("01/03/2026", "31/03/2026", "01/05/2026", "31/05/2026");
    choose_lists({"0002"}, {"000221"});

    act([&] { sales.close(); });
    // Everything below depends on the sales-target screen really being closed, so the test stops
    // here otherwise.
    ASSERT_FALSE(boIdCriado);
    // Messages, waits and calls left by the preparation are dropped, so the empty checks below
    // cover only the refused confirmation.
    person_.take_messages();
    person_.wait_kinds.clear();
    reset_calls();

    confirm();
    EXPECT_EQ(person_.take_messages(),
              std::vector<std::string>{
                  "A tela de Objetivo de Vendas foi fechada. Abra-a novamente para transferir."});
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(person_.wait_kinds.empty());
    EXPECT_TRUE(person_.questions.empty());
    // The refusal keeps the entries, which lets the second confirmation run without typing them
    // again.
    EXPECT_EQ(s.medLojaOrigem->text(), "12");

    open_sales_target();
    // Opening the sales-target screen puts it in front, so the transfer screen is activated again
    // before confirming.
    tk::app().activate(s);
    person_.take_messages();
    confirm(false);
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{});
    // Exactly one call shows that the refused confirmation was not kept and sent later.
    EXPECT_EQ(calls_of("getConfMetaVndLoja"), 1);
    EXPECT_EQ(stored("0002", "21").size(), 31u);
    // Answering the completion question with false closes the transfer screen.
    EXPECT_FALSE(transfer_open());
}

} // namespace
} // namespace objv::test
