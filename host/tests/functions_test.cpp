// The host functions the screens call: texts, messages, errors, lookups, lists, the wait
// animation and the shell's services.
#include "support/test_person.hpp"

#include "objv/host/host.hpp"
#include "objv/host/process_scope.hpp"

#include <gtest/gtest.h>

namespace objv::host {
namespace {

using testing::TestPerson;

// Checks the helper functions that screens call, mostly without a server or a real person. The
// person is replaced by a test object that hands out prepared answers in order and records each
// question, message, lookup and wait animation. Refusals and errors are expected as exceptions,
// some carrying the text and some ending the operation after the text was shown. Functions that
// depend on the shell read a configuration and a set of services shared by the whole process, so
// their fixture empties both before each test.
TEST(TextFunctions, AjustaAndEmptyStringFollowTheirTable) {
    struct Case {
        const char* text;
        int width;
        const char* ajusta;
        bool empty;
    };
    const Case cases[] = {
        {"1", 4, "0001", false}, // a short branch code reaches four characters
        {"12", 4, "0012", false},
        {"0001", 4, "0001", false},
        {" 12 ", 4, "0012", false}, // blanks are not part of the code
        {"AB", 4, "00AB", false},
        {"7", 2, "07", false}, // a one-digit day becomes two characters
        {"31", 2, "31", false},
        {"12345", 4, "12345", false}, // longer than the width: whole, never cut
        {"", 4, "", true},            // an empty code stays empty for the checks after it
        {"    ", 4, "", true},
        {"\t", 2, "", true},
    };
    for (const auto& c : cases) {
        // The quotes make blanks and tabs visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\" width " + std::to_string(c.width));
        // Outer blanks go first, then zeros fill up on the left: " 12 " is cut to "12" and needs
        // two zeros to reach width 4.
        EXPECT_EQ(Ajusta(c.text, c.width), c.ajusta);
        EXPECT_EQ(EmptyString(c.text), c.empty);
    }
}

TEST(Messages, MsgGivesTheTableTextThenTheHostCatalogueThenTheKey) {
    tk::Form form("frmTeste", "TfrmTeste");
    auto& msg = form.add<TMessages>("msgPadrao");
    // Each entry is a key, a bar and the text. The last key also exists in the host's catalogue
    // with another text, which shows which of the two wins.
    msg.Messages = {"INFO_COD_FILIAL|Filial deve ser informada.", "Loja|Loja", "Com_Barra|a|b",
                    "Filial_Inf|Texto da tela"};
    struct Case {
        const char* key;
        const char* text;
    };
    // The first four keys are found in the screen's own list, the next two in the host's
    // catalogue, and the last in neither, so it comes back as it was given.
    const Case cases[] = {
        {"INFO_COD_FILIAL", "Filial deve ser informada."},
        {"LOJA", "Loja"},                // keys as the screens spell them loosely
        {"Com_Barra", "a|b"},            // only the first bar separates key and text
        {"Filial_Inf", "Texto da tela"}, // the screen's own text wins over the host's
        {"Nivel_inv", "Produto não pertence ao último nível."},
        {"Excl", "Confirma exclusão?"},
        {"CHAVE_DESCONHECIDA", "CHAVE_DESCONHECIDA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(msg.Msg(c.key), c.text);
    }
    // This component has no texts of its own, so the same key now gives the host's text.
    TMessages bare(&form, "msgOutra", &form);
    EXPECT_EQ(bare.Msg("Filial_Inf"), "Filial deve ser informada.");
}

TEST(Messages, ShowMsgAsksYesNoConfirmationsAndShowsOtherKinds) {
    TestPerson person;
    tk::Form form("frmTeste", "TfrmTeste");
    auto& msg = form.add<TMessages>("msgPadrao");
    msg.Messages = {"Transf_Comp|Transferência terminada. Deseja realizar outra transferência ?",
                    "Aviso|Cuidado."};
    using B = DialogButton;
    // The answers are used up in order: the first question gets yes, the second no.
    person.answers = {true, false};
    EXPECT_EQ(msg.ShowMsg("Transf_Comp", DialogType::Confirmation, {B::Yes, B::No}, 0), B::Yes);
    EXPECT_EQ(msg.ShowMsg("Transf_Comp", DialogType::Confirmation, {B::Yes, B::No}, 0), B::No);
    // Both confirmations went out as questions with the table's text, not with the key.
    EXPECT_EQ(person.questions,
              std::vector<std::string>(
                  2, "Transferência terminada. Deseja realizar outra transferência ?"));
    // A warning asks nothing, so it needs no prepared answer. It is recorded as a message and the
    // call returns Ok.
    EXPECT_EQ(msg.ShowMsg("Aviso", DialogType::Warning, {B::Ok}, 0), B::Ok);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].first, MsgKind::Warning);
    EXPECT_EQ(person.messages[0].second, "Cuidado.");
}

TEST(Errors, MensErroShowsTheTextAsAnErrorAndEndsTheOperationSilently) {
    TestPerson person;
    bool after = false;
    // The flag after the call shows whether anything behind MensErro still runs. Callers rely on
    // it not returning here.
    auto op = [&] {
        MensErro("Dia já cadastrado.", true);
        after = true;
    };
    // The text has already been shown when Abort is raised, and the single recorded message
    // confirms it isn't shown twice.
    EXPECT_THROW(op(), tk::Abort);
    EXPECT_FALSE(after);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].first, MsgKind::Error);
    EXPECT_EQ(person.messages[0].second, "Dia já cadastrado.");
}

TEST(Errors, CheckResultServRaisesTheServersTextAndPassesPacketsOn) {
    RawResult refused;
    // Only the error is set. The success flag keeps its default, which counts as a refusal.
    refused.error = "Registro alterado por outro usuário.";
    try {
        CheckResultServ(refused, true, 0);
        FAIL() << "a refusal must raise";
    } catch (const tk::Error& e) {
        EXPECT_STREQ(e.what(), "Registro alterado por outro usuário.");
    }

    RawResult ok;
    ok.ok = true;
    // One date field and one row with one value: the smallest packet that can show rows and fields
    // are passed on unchanged.
    ok.packet = wire::DataPacket{{{"DTMETAVNDLOJ", wire::FieldType::Date, 0}},
                                 {{wire::Date{std::chrono::year{2026} / 3 / 1}}}};
    EXPECT_EQ(CheckResultServ(ok, true, 0), *ok.packet);

    // Success without a packet is valid and gives an empty packet, so a caller can loop over the
    // rows without testing for it first.
    RawResult null_result;
    null_result.ok = true;
    EXPECT_TRUE(CheckResultServ(null_result, true, 0).rows.empty());
}

TEST(WaitAnimation, ShowAviHidesTheAnimationWhenAnErrorPasses) {
    TestPerson person;
    try {
        // The animation is tied to the lifetime of this object. The exception leaves the block,
        // the destructor runs while the stack unwinds, and "hide" is recorded before the checks
        // below.
        ShowAvi avi(6);
        throw tk::Error("falhou");
    } catch (const tk::Error&) {
    }
    EXPECT_EQ(person.waits, (std::vector<std::string>{"show 6", "hide"}));
    DeactiveShowAvi(); // nothing is shown any more: nothing to hide
    EXPECT_EQ(person.waits.size(), 2u);
}

// Sets up a branch list behind a data source, with a test person to choose from it. The record set
// is declared before the source that points to it, so it is destroyed after it.
class Lookups : public ::testing::Test {
protected:
    Lookups() {
        set.add_field("CDFILIAL", wire::FieldType::String, 4);
        set.add_field("NMFILIAL", wire::FieldType::String, 30);
        source.set_record_set(&set);
    }
    // Filling is a separate step, so that a test can open the set without rows instead.
    void fill() {
        wire::DataPacket p{
            {{"CDFILIAL", wire::FieldType::String, 4}, {"NMFILIAL", wire::FieldType::String, 30}},
            {{std::string("0001"), std::string("Centro")},
             {std::string("0002"), std::string("Norte")},
             {std::string("0003"), std::string("Sul")}}};
        set.load(p);
    }
    TestPerson person;
    tk::RecordSet set{"qryFilial"};
    tk::DataSource source{"dtsFilial"};
};

TEST_F(Lookups, PesquisarSplitsTitleAndEmptyMessageAndMakesTheChoiceCurrent) {
    fill();
    // Choices count from 1, so 2 picks the second row, branch 0002. The empty choice is a person
    // who cancels.
    person.choices = {2, std::nullopt};
    // The bar splits the text into the window's title and the message for an empty list. On
    // success the chosen row is the current one in the set, which is how the caller learns what
    // was picked.
    EXPECT_TRUE(Pesquisar(source, "Produto|Não há produto cadastrado", false, true));
    EXPECT_EQ(set.field("CDFILIAL").as_string(), "0002");
    ASSERT_EQ(person.lookups.size(), 1u);
    EXPECT_EQ(person.lookups[0].title, "Produto");
    EXPECT_EQ(person.lookups[0].empty_message, "Não há produto cadastrado");
    EXPECT_FALSE(Pesquisar(source, "Produto|Não há produto cadastrado", false, true));
    // Cancelling is silent. The empty message is for a list without rows, and this one has three.
    EXPECT_TRUE(person.messages.empty());
}

TEST_F(Lookups, PesquisarOverNoRowsShowsTheEmptyMessageAndAsksNothing) {
    // No choice is prepared, because the person must not be asked at all. The function gives the
    // same false as a cancelled lookup.
    set.open_empty();
    EXPECT_FALSE(Pesquisar(source, "Produto|Não há produto cadastrado", false, true));
    EXPECT_TRUE(person.lookups.empty());
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].second, "Não há produto cadastrado");
}

TEST_F(Lookups, PesquisaListaJoinsTheChosenKeysAndKeepsTheListWhenCancelled) {
    fill();
    // The list goes in and comes out through the same string. It is split at the semicolons into
    // the keys marked beforehand, 0001 and 0003.
    std::string list = "0001;0003";
    person.list_answers = {std::vector<std::string>{"0002", "0003"}, std::nullopt};
    EXPECT_TRUE(PesquisaLista(source, "CDFILIAL", "Filial", list, false));
    ASSERT_EQ(person.lists.size(), 1u);
    EXPECT_EQ(person.lists[0].preselected, (std::vector<std::string>{"0001", "0003"}));
    EXPECT_EQ(person.lists[0].key_field, "CDFILIAL");
    // The chosen keys replace the old list; they aren't added to it, so 0001 is gone.
    EXPECT_EQ(list, "0002;0003");
    EXPECT_FALSE(PesquisaLista(source, "CDFILIAL", "Filial", list, false));
    EXPECT_EQ(list, "0002;0003");
    // An empty list preselects nothing.
    std::string none;
    // Accepting with nothing chosen isn't the same as cancelling: the call returns true and the
    // list becomes empty.
    person.list_answers = {std::vector<std::string>{}};
    EXPECT_TRUE(PesquisaLista(source, "CDFILIAL", "Filial", none, false));
    // The cancelled request was recorded as well, so this one is the third, at index 2.
    EXPECT_TRUE(person.lists[2].preselected.empty());
    EXPECT_EQ(none, "");
}

TEST(Controls, SetChildEnabledReachesNestedControlsButLeavesDisplayOnlyEditsOff) {
    tk::Form form("frmTeste", "TfrmTeste");
    auto& panel = form.add<tk::Panel>("panFiltro");
    auto& code = form.add<tk::MaskedEdit>("medFilial", &panel);
    auto& name = form.add<tk::Edit>("edtFilial", &panel);
    // Read-only and disabled together make this an edit that only displays, such as a name shown
    // beside its code.
    name.set_read_only(true);
    name.set_enabled(false);
    auto& group = form.add<tk::GroupBox>("grbMes", &panel);
    auto& inner = form.add<tk::Edit>("depData", &group);

    // The change goes down through the group box to the edit inside it, not just to the panel's
    // direct children.
    SetChildEnabled(panel, false);
    EXPECT_TRUE(panel.enabled()); // the container itself is the caller's
    EXPECT_FALSE(code.enabled());
    EXPECT_FALSE(group.enabled());
    EXPECT_FALSE(inner.enabled());

    SetChildEnabled(panel, true);
    EXPECT_TRUE(code.enabled());
    EXPECT_TRUE(group.enabled());
    EXPECT_TRUE(inner.enabled());
    // Switching the panel's children back on passes over the read-only edit, so one off and on
    // cycle leaves it as it was.
    EXPECT_FALSE(name.enabled());
}

TEST(Controls, IndiceColFindsTheColumnOfAField) {
    tk::Form form("frmTeste", "TfrmTeste");
    auto& grid = form.add<tk::Grid>("dbgPadrao");
    grid.add_column("DIAVNDLOJ", "Dia", 40);
    grid.add_column("VRMETAVNDLOJ", "Objetivo", 90);
    // Columns count from 0 in the order they were added, and a field without a column gives -1.
    // Callers have to test for that before using the index.
    EXPECT_EQ(IndiceCol(grid, "VRMETAVNDLOJ"), 1);
    EXPECT_EQ(IndiceCol(grid, "DIAVNDLOJ"), 0);
    EXPECT_EQ(IndiceCol(grid, "CDPRODUTO"), -1);
}

// Configuration and services belong to the process, so both are emptied first. Otherwise a test
// could see values set by an earlier one.
class ShellState : public ::testing::Test {
protected:
    ShellState() {
        scope.set_config({});
        scope.set_services({});
    }
    ProcessScope scope;
};

TEST_F(ShellState, FunctionsReportTheShellsConfiguration) {
    shell_config().branch_code = "0002";
    shell_config().branch_name = "Norte";
    shell_config().single_branch = true;
    shell_config().server_host = "10.0.0.5";
    shell_config().server_port = 8211;
    shell_config().product_picture = "999.999;0;_";
    EXPECT_EQ(FiliProc(), "0002");
    EXPECT_EQ(NomeFiliProc(), "Norte");
    EXPECT_TRUE(ModuFili());
    EXPECT_EQ(WebURL(), "10.0.0.5");
    EXPECT_EQ(WebPort(), 8211);
    // The argument selects the picture: 0 gives the product's, and 3 gives an empty text rather
    // than an error.
    EXPECT_EQ(DBPict(0), "999.999;0;_");
    EXPECT_EQ(DBPict(3), "");
}

TEST_F(ShellState, LoadBplNamesAModuleTheShellCannotOpen) {
    try {
        // The services are still empty here, so the function has nothing to hand the name to and
        // raises an error that names the module.
        LoadBPL("Vnd06801");
        FAIL() << "no shell service: the module cannot be opened";
    } catch (const tk::Error& e) {
        EXPECT_STREQ(e.what(), "Módulo Vnd06801 não encontrado.");
    }
    std::vector<std::string> asked;
    // Once a service is set, the name reaches it unchanged and no error is raised.
    shell_services().load_module = [&](const std::string& n) { asked.push_back(n); };
    LoadBPL("Vnd06801");
    EXPECT_EQ(asked, std::vector<std::string>{"Vnd06801"});
}

TEST_F(ShellState, AtualizaLocalCacheTellsTheShellWhichTables) {
    AtualizaLocalCache({"METAVNDPRODLOJA"}); // no shell service: nothing to refresh, no error
    std::vector<std::string> tables;
    // From here the same call reaches a service, which receives the names of the tables.
    shell_services().refresh_local_cache = [&](const std::vector<std::string>& t) { tables = t; };
    AtualizaLocalCache({"METAVNDPRODLOJA"});
    EXPECT_EQ(tables, std::vector<std::string>{"METAVNDPRODLOJA"});
}

TEST_F(ShellState, ValidExFormatsByTheProductPictureAndRefusesWhatDoesNotFit) {
    std::string any = "qualquer coisa";
    EXPECT_TRUE(ValidEx(nullptr, 0, any, 0, "", true)); // no picture: everything fits
    EXPECT_EQ(any, "qualquer coisa");

    // The picture holds six digits and a separator, so "123456" becomes "123.456" and a seventh
    // digit has no place.
    shell_config().product_picture = "999.999;0;_";
    struct Case {
        const char* text;
        bool fits;
        const char* formatted;
    };
    const Case cases[] = {
        {"123456", true, "123.456"},
        {"123.456", true, "123.456"}, // the picture's own separator typed along
        {"12A456", false, ""},
        {"1234567", false, ""}, // more digits than the picture holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The function writes the formatted text back into its argument, so each row works on its
        // own copy.
        std::string text = c.text;
        EXPECT_EQ(ValidEx(nullptr, 0, text, 0, "", true), c.fits);
        // Refused rows give no expected text, so only the result is compared for them.
        if (c.fits) {
            EXPECT_EQ(text, c.formatted);
        }
    }
}

} // namespace
} // namespace objv::host
