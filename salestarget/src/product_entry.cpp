// Product targets: the product search, the product and quantity rules, and sending every post
// or delete to the server at once (merged on success, undone on failure).
#include "Cli_vnd06800.hpp"

#include <optional>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// The product code field's picture kind in the shell's pictures.
constexpr int kProductPicture = 0;

} // namespace

void TfrmObjtVenda::dbgProdutoEditButtonClick() {
    if (dbgProduto->selected_index() != host::IndiceCol(*dbgProduto, "CDPRODUTO"))
        return;
    // What was typed into the cell so far is the row's; a choice made now replaces it.
    dbgProduto->commit_editor();

    cdsProduto->field("CDARVPROD").set_edit_mask(host::DBPict(kProductPicture));
    {
        host::ShowAvi wait(1);
        cdsProduto->load(call_server("GetProduto", {"", "T", "", "T", medFilial->text()}));
    }

    const std::string caption = msgPadrao->Msg("PRODUTO") + "|" + msgPadrao->Msg("Prod_Null");
    if (!host::Pesquisar(*dtsPRODUTO, caption, false, true))
        return;
    cdsMETAVNDPRODLOJA->field("CDPRODUTO")
        .set_as_string(cdsProduto->field("CDPRODUTO").as_string());
    cdsMETAVNDPRODLOJA->field("CDARVPROD")
        .set_as_string(cdsProduto->field("CDARVPROD").as_string());
    cdsMETAVNDPRODLOJA->field("NMPRODUTO")
        .set_as_string(cdsProduto->field("NMPRODUTO").as_string());
}

void TfrmObjtVenda::Vd_CdProdutoFilial(bool /*flag: both callers run the same checks*/) {
    tk::Field& product = cdsMETAVNDPRODLOJA->field("CDPRODUTO");
    try {
        const std::string code = product.as_string();
        if (host::EmptyString(code))
            host::MensErro(msgPadrao->Msg("PRODUTO_DEVE_SER"), true);

        cdsProduto->load(call_server("GetProduto", {code, "", "", "T", medFilial->text()}));

        // Only the shell's formatting check; the formatted text is not used.
        std::string formatted = code;
        host::ValidEx(nullptr, kProductPicture, formatted, 0, "", true);

        if (host::EmptyString(cdsProduto->field("CDPRODUTO").as_string()))
            host::MensErro(msgPadrao->Msg("PRODUTO_NAO_CAD"), true);

        // The level test and the copy of the branch belong to the daily tab only.
        if (pgcPadrao->active_page() == tshPadrao) {
            qryNivelMax->Close();
            qryNivelMax->Open();
            const std::string top_level = qryNivelMax->Query().field("NIVELMAX").as_string();
            qryTestaNivel->Close();
            qryTestaNivel->ParamByName("P_CDARVPROD") = code;
            qryTestaNivel->ParamByName("P_CDNVPRODUTO") = top_level;
            qryTestaNivel->Open();
            if (qryTestaNivel->IsEmpty())
                host::MensErro(msgPadrao->Msg("Nivel_inv"), true);
            stCDFILISUBGR = medFilial->text();
        }

        const std::optional<objv::wire::Date> date =
            cdsMETAVNDPRODLOJA->field("DTMETAVNDLOJ").as_date();
        if (!date)
            throw tk::Error("O objetivo do produto não tem data.");
        cdsRestProd->load(
            call_server("GetRestProd", {cdsMETAVNDPRODLOJA->field("CDFILIAL").as_string(),
                                        cdsObjtVenda->field("CDLOJA").as_string(), code, *date}));
        if (!cdsRestProd->is_empty())
            host::MensErro(msgPadrao->Msg("RestProd_inf"), true);
    } catch (...) {
        product.focus_control();
        throw;
    }
}

void TfrmObjtVenda::Vd_ObjtVendaQtd(bool flag) {
    tk::Field& quantity = cdsMETAVNDPRODLOJA->field("QTOBJPRODVENDA");
    if (flag && host::EmptyString(quantity.as_string())) {
        quantity.focus_control();
        host::MensErro(msgPadrao->Msg("QTD_VAZIO"), true);
    }
}

void TfrmObjtVenda::cdsMETAVNDPRODLOJABeforePost() {
    // The quantity first, so that an empty row asks for the quantity.
    Vd_ObjtVendaQtd(true);
    Vd_CdProdutoFilial(true);
    cdsMETAVNDPRODLOJA->field("CDFILIAL").set_as_string(medFilial->text());
    cdsMETAVNDPRODLOJA->field("CDLOJA").set_as_string(medLoja->text());
    // A product target belongs to the month as a whole: it is stored under its first day.
    cdsMETAVNDPRODLOJA->field("DTMETAVNDLOJ")
        .set_as_date(month_date(static_cast<int>(static_cast<unsigned>(first_day().day()))));
}

void TfrmObjtVenda::cdsMETAVNDPRODLOJAAfterPost() {
    if (cdsMETAVNDPRODLOJA->change_count() <= 0)
        return;

    std::optional<host::ShowAvi> wait;
    try {
        wait.emplace(1);
        // After a delete the current row is the one left; none left means the month is empty.
        const bool flag =
            host::EmptyString(cdsMETAVNDPRODLOJA->field("QTOBJPRODVENDA").as_string());
        call_server("setMETAVNDPRODLOJA", {cdsMETAVNDPRODLOJA->change_set(), flag});
        wait.reset();
        if (cdsMETAVNDPRODLOJA->log_changes())
            cdsMETAVNDPRODLOJA->merge_change_log();
        host::AtualizaLocalCache({"METAVNDPRODLOJA"});
    } catch (...) {
        // The screen never keeps a change the server has not taken.
        cdsMETAVNDPRODLOJA->cancel_updates();
        wait.reset();
        throw;
    }
}

void TfrmObjtVenda::cdsMETAVNDPRODLOJAAfterDelete() {
    cdsMETAVNDPRODLOJAAfterPost();
}
