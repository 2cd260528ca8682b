// The sales-target screen as a whole: what it looks like, its message table, its product level
// queries, and what activation, print and transfer do. Its lookups run in every dialect in
// module/tests/dialect_lookups_test.cpp.
#include "product_session.hpp"

namespace objv::test {
namespace {

using ScreenFrame = ScreenSession;

// Compares the opened screen with fixed texts, positions and grid columns, so a deliberate change
// to the form has to be repeated here.
TEST_F(ScreenFrame, OpensAsTheSalesTargetScreenWithItsLayout) {
    auto& s = open_screen();
    EXPECT_EQ(s.caption(), "Objetivo de Vendas");
    EXPECT_EQ(s.lblCodTela->caption(), "VND06800");
    EXPECT_EQ(s.window_kind(), tk::WindowKind::MdiChild);
    EXPECT_EQ(s.bounds(), (tk::Bounds{773, 255, 509, 352}));
    EXPECT_EQ(s.help_context(), 13006800);
    EXPECT_EQ(s.help_file(), "PdvHelp.hlp");

    struct Place {
        tk::Control* control;
        int left, top, width, height; // -1: not fixed by the layout
    };
    // The three stacked areas follow one another: panFiltro starts at 28 and is 90 high, so
    // pgcPadrao starts at 118, and with its 157 the navigator starts at 275. Changing one height
    // moves the tops below it.
    const Place places[] = {
        {s.panMenu, -1, -1, 493, -1},     {s.sbtAutomatico, 184, 4, 21, 21},
        {s.sbtImprimir, 221, -1, -1, -1}, {s.sbtAjuda, 257, -1, -1, -1},
        {s.sbtFechar, 293, -1, -1, -1},   {s.panFiltro, -1, 28, -1, 90},
        {s.pgcPadrao, -1, 118, 493, 157}, {s.panNavigator, -1, 275, -1, -1},
        {s.medFilial, 69, 10, 40, -1},    {s.btpFilial, 114, 10, 21, 21},
        {s.edtFilial, 139, 10, 350, -1},  {s.medLoja, 69, 36, 100, -1},
        {s.btpLoja, 175, 36, 21, 21},     {s.edtLoja, 200, 36, 290, -1},
        {s.depData, 69, 63, 100, -1},     {s.lblFilial, 6, 13, 27, -1},
        {s.lblLoja, 6, 39, 25, -1},       {s.lblData, 6, 66, 52, -1},
    };
    for (const auto& p : places) {
        // Puts the control's name into a failure text. The checks in the loop are EXPECTs, so one
        // misplaced control does not hide the next.
        SCOPED_TRACE(p.control->name());
        const auto& b = p.control->bounds();
        if (p.left >= 0) {
            EXPECT_EQ(b.left, p.left);
        }
        if (p.top >= 0) {
            EXPECT_EQ(b.top, p.top);
        }
        if (p.width >= 0) {
            EXPECT_EQ(b.width, p.width);
        }
        if (p.height >= 0) {
            EXPECT_EQ(b.height, p.height);
        }
    }
    EXPECT_EQ(s.panFiltro->align(), tk::Align::Top);
    EXPECT_EQ(s.tshPadrao->caption(), "Geral");
    EXPECT_EQ(s.sbtAutomatico->hint(), "Transferência de Objetivos de Vendas(Geral)");

    // The maintenance menu ends with a separator and the transfer entry on Ctrl+T.
    const auto& items = s.mnuManutencao->children();
    // Guards the index below: size() is unsigned, so size() - 2 would wrap round to a huge index
    // on a menu with fewer than two entries.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[items.size() - 2], s.N1);
    EXPECT_TRUE(s.N1->is_separator());
    EXPECT_EQ(items.back(), s.mnuTransferencia);
    EXPECT_EQ(s.mnuTransferencia->caption(), "Transferência de Objetivos de Vendas");
    EXPECT_EQ(s.mnuTransferencia->hint(), "Transferência de Objetivos");
    // The shortcut is one number: 16384 for the Ctrl key plus 84, the code of the letter T.
    EXPECT_EQ(s.mnuTransferencia->shortcut(), 16468);

    // The daily grid: day and value, titled by the fields' labels.
    const auto& columns = s.dbgPadrao->columns();
    // Stops here on a wrong count, because the next lines index both columns without a check.
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].field_name, "DIAVNDLOJ");
    EXPECT_EQ(columns[0].title, "Dia");
    EXPECT_EQ(columns[0].width, 41);
    EXPECT_EQ(columns[1].field_name, "VRMETAVNDLOJ");
    EXPECT_EQ(columns[1].title, "Objetivo de Venda");
    EXPECT_EQ(columns[1].width, 117);
}

// The size and the lookups together make the match exact: the keys listed are all different, so a
// missing text fails its lookup and an extra one fails the count.
TEST_F(ScreenFrame, MessageTableHoldsExactlyTheScreensSeventeenTexts) {
    auto& s = open_screen();
    const std::pair<const char*, const char*> entries[] = {
        {"Excl", "Confirma exclusão?"},
        {"INFO_COD_FILIAL", "Filial deve ser informada."},
        {"COD_NAO_CAD_FILIAL", "Filial não cadastrada."},
        {"MESANO_VAZIO", "Mês/Ano deve ser informado."},
        {"MESANO_INV", "Mês/Ano inválido."},
        {"DIA_VAZIO", "Dia deve ser informado."},
        {"DIA_INV", "Dia inválido para Mês/Ano informado."},
        {"META_VAZIO", "Objetivo de Venda deve ser informado."},
        {"DIA_CAD", "Dia já cadastrado."},
        {"INFO_COD_LOJA", "Loja deve ser informada."},
        {"COD_NAO_CAD_LOJA", "Loja não cadastrada."},
        {"PRODUTO_DEVE_SER", "Produto deve ser informado."},
        {"RestProd_inf", "Produto já cadastrado para a Data informada."},
        {"PRODUTO", "Produto"},
        {"QTD_VAZIO", "Objetivo de Venda (Qtde) deve ser informado."},
        {"PRODUTO_NAO_CAD", "Produto não cadastrado."},
        {"Prod_Null", "Não há produto cadastrado ou este Nível já está cadastrado"},
    };
    EXPECT_EQ(s.msgPadrao->Messages.size(), std::size(entries));
    for (const auto& [key, text] : entries) {
        SCOPED_TRACE(key);
        EXPECT_EQ(s.msgPadrao->Msg(key), text);
    }
}

// Two products are enough to tell the queries apart: tree code 01 at level 1 and, below it, 0101
// at level 3.
TEST_F(ScreenFrame, ProductLevelQueriesRunOnTheSharedDatabase) {
    auto& s = open_screen();
    sql("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO) "
        "VALUES ('P1', '01', 'Arroz', '1')");
    sql("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO) "
        "VALUES ('P2', '0101', 'Arroz branco', '3')");
    s.qryNivelMax->Open();
    // The highest of the stored levels 1 and 3, compared as text because the level is stored as
    // text.
    EXPECT_EQ(s.qryNivelMax->Query().field("NIVELMAX").as_string(), "3");

    struct Case {
        const char* tree_code;
        const char* level;
        bool found;
    };
    // The middle case is the telling one: 01 exists and level 3 exists, but on different products.
    // A query that tested just one of the parameters, or took 01 as a prefix of 0101, would find a
    // row there.
    const Case cases[] = {{"0101", "3", true}, {"01", "3", false}, {"01", "1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tree_code) + "/" + c.level);
        // Closed before the parameters change, so that each Open starts from a closed query and
        // answers for this case's values.
        s.qryTestaNivel->Close();
        s.qryTestaNivel->ParamByName("P_CDARVPROD") = c.tree_code;
        s.qryTestaNivel->ParamByName("P_CDNVPRODUTO") = c.level;
        s.qryTestaNivel->Open();
        EXPECT_EQ(!s.qryTestaNivel->IsEmpty(), c.found);
    }
}

// Runs the same opening under both kinds of shell. The branch code and name are shown in either
// case; what differs is whether the branch can be changed and where the typing starts.
TEST_F(ScreenFrame, ActivationTakesTheShellsBranchAndLocksItForASingleBranchShell) {
    struct Case {
        bool single_branch;
        bool branch_enabled;
        const char* focus;
    };
    // With one branch the branch field is disabled and cannot hold the focus, so the store field
    // is the first stop.
    const Case cases[] = {{false, true, "medFilial"}, {true, false, "medLoja"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.single_branch ? "single branch" : "many branches");
        // Must come before open_screen, since the activation during the opening reads the shell's
        // configuration.
        shell_branch("0002", "Filial Norte", c.single_branch);
        auto& s = open_screen();
        EXPECT_EQ(s.medFilial->text(), "0002");
        EXPECT_EQ(s.edtFilial->text(), "Filial Norte");
        EXPECT_EQ(s.medFilial->enabled(), c.branch_enabled);
        EXPECT_EQ(s.btpFilial->enabled(), c.branch_enabled);
        // The name is read through this pointer on the next line, so a screen without a focused
        // control has to end the test here.
        ASSERT_NE(s.active_control(), nullptr);
        EXPECT_EQ(s.active_control()->name(), c.focus);
        EXPECT_EQ(s.cdsObjtVenda->field("DIAVNDLOJ").tag(), 1);
        // Closes the screen so that the next round opens it anew under its own configuration.
        act([&] { s.close(); });
    }
}

// Leaves for another form and comes back twice, first with the shell's branch untouched and then
// with a different one typed, to show that the store is cleared only in the second case.
TEST_F(ScreenFrame, ReturningResetsTheBranchAndClearsTheStoreOnlyWhenTheBranchChanged) {
    auto& s = open_screen();
    auto& other = tk::app().create_form<tk::Form>("frmOutra", "TfrmOutra");

    // The branch still the shell's: the store stays.
    type(*s.medLoja, "12");
    // Moves the focus off the store field, so that the typed code is complete before its name is
    // checked.
    focus(*s.depData);
    EXPECT_EQ(s.edtLoja->text(), "Loja Doze");
    // Activating another form and then the screen again is what counts as returning; the screen is
    // not closed in between.
    act([&] { tk::app().activate(other); });
    act([&] { tk::app().activate(s); });
    EXPECT_EQ(s.medFilial->text(), "0001");
    EXPECT_EQ(s.medLoja->text(), "12");
    EXPECT_EQ(s.edtLoja->text(), "Loja Doze");
    // The focus was on the date before leaving, so this shows that a return also puts it back on
    // the branch.
    EXPECT_EQ(s.active_control(), s.medFilial);

    // Another branch typed by hand: back to the shell's branch, without a store.
    type(*s.medFilial, "0002");
    // Store 21 exists only in branch 0002, so its name appearing below proves that the lookup used
    // the typed branch and not the shell's.
    type(*s.medLoja, "21");
    focus(*s.depData);
    EXPECT_EQ(s.edtLoja->text(), "Loja Vinte e Um");
    act([&] { tk::app().activate(other); });
    act([&] { tk::app().activate(s); });
    EXPECT_EQ(s.medFilial->text(), "0001");
    EXPECT_EQ(s.edtFilial->text(), "Matriz Centro");
    // Keeping 21 here would pair it with branch 0001, which has no such store.
    EXPECT_EQ(s.medLoja->text(), "");
    EXPECT_EQ(s.edtLoja->text(), "");
    EXPECT_TRUE(person_.take_messages().empty());
}

// A loaded month does not survive a return: the focus goes to the branch in the filter, and the
// daily record set is closed.
TEST_F(ScreenFrame, ReturningWithTheFocusInTheGridClosesTheLoadedMonth) {
    store_day(3, 250);
    auto& s = open_screen();
    // Ends with the focus in the daily grid, which is the starting point this test needs.
    ASSERT_TRUE(enter_month());
    ASSERT_EQ(s.cdsObjtVenda->record_count(), 1);
    auto& other = tk::app().create_form<tk::Form>("frmOutra", "TfrmOutra");
    act([&] { tk::app().activate(other); });
    act([&] { tk::app().activate(s); });
    EXPECT_EQ(s.active_control(), s.medFilial);
    EXPECT_FALSE(s.cdsObjtVenda->active());
}

// Covers both outcomes of the print button: the shell has a loader to ask, or it has none.
TEST_F(ScreenFrame, PrintAsksTheShellForTheReportModule) {
    auto& s = open_screen();
    std::vector<std::string> loaded;
    // Stands in for the shell's loader and only notes the name asked for. It holds a reference to
    // the local vector, so it must be removed before the test ends.
    host::shell_services().load_module = [&](const std::string& name) { loaded.push_back(name); };
    act([&] { s.sbtImprimir->user_click(); });
    // Removing the loader also sets up the second half: the next click finds no way to load the
    // module and ends in the message.
    host::shell_services().load_module = nullptr;
    EXPECT_EQ(loaded, std::vector<std::string>{"Vnd06801"});

    // Without that module the person is told, and the screen stays as it was.
    act([&] { s.sbtImprimir->user_click(); });
    EXPECT_EQ(person_.take_messages(), std::vector<std::string>{"Módulo Vnd06801 não encontrado."});
    EXPECT_TRUE(screen_created());
}

// There are three ways to the transfer screen: shortcut, button and menu entry. The first opens
// it, and the other two must lead to the same form instead of opening another.
TEST_F(ScreenFrame, CtrlTAndTheTransferButtonGiveOneTransferScreen) {
    auto& s = open_screen();
    act([&] { EXPECT_TRUE(s.user_shortcut(16468)); });
    ASSERT_EQ(open_forms("TfrmObjtVndAutomatico"), 1);
    auto* transfer = transfer_variable();
    // Checked before the comparisons below, where two null pointers would also count as equal.
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(tk::app().active_form(), transfer);
    act([&] { s.sbtAutomatico->user_click(); });
    act([&] { s.mnuTransferencia->user_click(); });
    // The same pointer shows that the form was reused, and the count of one shows that no second
    // form was left open beside it.
    EXPECT_EQ(transfer_variable(), transfer);
    EXPECT_EQ(open_forms("TfrmObjtVndAutomatico"), 1);
    EXPECT_TRUE(person_.take_messages().empty());
}

using ScreenRecordSets = ProductSession;

// Follows a tree code that fills its column through the lookup, the edited row and the database. A
// shorter limit at one of these steps would cut the code or bring up a message.
TEST_F(ScreenRecordSets, AProductWithTheLongestTreeCodeCanBeChosenAndStored) {
    const std::string tree_code = "1.01.001.0001.000001"; // 20 characters, the column's width
    store_product("P010", tree_code, "Arroz Parboilizado", "3");
    open_products();
    start_product("");
    // Queued before the button is pressed, because the lookup takes its answer during that press
    // and fails the test if none is waiting. Row 3 counts from 1.
    person_.row_choices.push_back(3); // in tree order: G01, P001, P010, P002, P003
    products().button();
    EXPECT_TRUE(person_.take_messages().empty());
    EXPECT_EQ(product_field("CDPRODUTO"), "P010");
    // The whole code is compared, so losing even the last of its 20 characters on the way from the
    // lookup to the row would show.
    EXPECT_EQ(product_field("CDARVPROD"), tree_code);
    type_quantity("4");
    post_product();
    EXPECT_TRUE(person_.take_messages().empty());
    // Read after posting, this shows that the row was stored and not just accepted by the grid.
    EXPECT_EQ(stored_targets(), std::vector<std::string>{"2026-03-01 P010=4"});
}

} // namespace
} // namespace objv::test
