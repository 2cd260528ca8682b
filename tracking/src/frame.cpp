// The tracking screen as a whole: form settings, the message table, the destination through the
// choice shared with the other screens, the month and the last day counted, and what happens on
// create and close.
#include "Cli_vnd06804.hpp"

#include "objv/host/screen_parts.hpp"

#include <chrono>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// Each entry is a key, a bar and the text shown. The keys are plain strings, so a renamed one must
// be changed where it is asked for too: Mes_Vazio and AteDia_Vazio in Vd_Periodo(), Sem_Lojas in
// sbtConfirmaClick().
const std::vector<std::string> kMessages = {
    "FILIAL|Filial",
    "Filial_vazia|Filial deve ser informada.",
    "Loja|Loja",
    "Loja_vazia|Loja deve ser informada.",
    "COD_NAO_CAD_LOJA|Loja não cadastrada.",
    "Mes_Vazio|Mês deve ser informado.",
    "AteDia_Vazio|Até o dia deve ser informado.",
    "Sem_Lojas|Nenhuma loja de destino encontrada.",
};

} // namespace

TfrmAcompObjtVenda::TfrmAcompObjtVenda()
    : TfrmRotiGeral("frmAcompObjtVenda", "TfrmAcompObjtVenda") {
    // build_frame() creates destino_, whose controls wire_handlers() dereferences, so the wiring
    // has to come last.
    build_frame();
    build_rows();
    wire_handlers();
}

TfrmAcompObjtVenda::~TfrmAcompObjtVenda() {
    // A closed screen may be destroyed after the factory has made its successor. The module
    // variable then points at the new one, and the old one must leave the flag set.
    if (frmAcompObjtVenda == this)
        boIdCriadoAcomp = false;
}

void TfrmAcompObjtVenda::build_frame() {
    set_caption("Acompanhamento de Objetivos de Venda");
    lblCodTela->set_caption("VND06804");
    set_help_context(13006804);
    set_help_file("PdvHelp.hlp");
    set_window_kind(tk::WindowKind::MdiChild);
    set_bounds({120, 80, 940, 560});
    grbDadosRel->set_align(tk::Align::Left);
    grbDadosRel->set_bounds({0, 0, 877, 533});
    grbDadosRel->set_tab_order(0);
    panMenu->set_bounds({877, 0, 55, 533});
    msgPadrao->Messages = kMessages;
    sbtConfirma->set_hint("Ler o acompanhamento das lojas");

    destino_ = std::make_unique<DestinationChoice>(*this, stFiliaisAcomp, stLojasAcomp);
    destino_->build(grbDadosRel, {8, 8, 415, 100}, 0);

    grbPeriodo =
        &host::add_group(*this, "grbPeriodo", grbDadosRel, {430, 8, 300, 100}, "Período", 1);
    host::add_label(*this, "lblMes", grbPeriodo, {10, 5, 90, 13}, "Mês");
    depMes = &add<host::TDateEditPlus>("depMes", grbPeriodo);
    depMes->set_bounds({10, 20, 90, 21});
    depMes->set_tab_order(0);
    // Only the month counts here: sbtConfirmaClick() sends GetPrimDia() of this editor, not the
    // date it holds.
    depMes->SetShowDia(false);
    depMes->set_color(tk::Color::InfoBk);
    host::add_label(*this, "lblAteDia", grbPeriodo, {120, 5, 90, 13}, "Até o dia");
    depAteDia = &add<host::TDateEditPlus>("depAteDia", grbPeriodo);
    depAteDia->set_bounds({120, 20, 100, 21});
    depAteDia->set_tab_order(1);
    depAteDia->set_color(tk::Color::InfoBk);
}

void TfrmAcompObjtVenda::abort_with(const char* key) const {
    // The function is declared noreturn, so this call must not come back; callers go on to use
    // values that the failed check found absent.
    host::MensErro(msgPadrao->Msg(key), true);
}

void TfrmAcompObjtVenda::FormCreate() {
    TfrmRotiGeral::FormCreate();
    // The selection texts are module variables and outlive the form, so they are set again along
    // with the controls; otherwise a new screen would start with the last one's choice.
    destino_->reset();
    stFiliaisAcomp = "T";
    stLojasAcomp = "T";
    // Up to yesterday, in yesterday's month: the day whose sales are loaded by now.
    const std::chrono::year_month_day yesterday{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
        std::chrono::days(1)};
    // Both editors take the same date: opened on 1 May, the screen starts with April and 30 April.
    depAteDia->SetDate(yesterday);
    depMes->SetDate(yesterday);
}

void TfrmAcompObjtVenda::FormClose() {
    TfrmRotiGeral::FormClose();
    // Makes the next CriaAcompObjtVenda() build a new screen instead of showing this closed one.
    boIdCriadoAcomp = false;
}

// Once this returns, both editors hold a date, which sbtConfirmaClick() relies on when it
// dereferences them.
void TfrmAcompObjtVenda::Vd_Periodo() {
    depMes->CheckValidDate();
    if (!depMes->GetDate()) {
        // The focus moves first, since abort_with() does not return.
        set_focus(*depMes);
        abort_with("Mes_Vazio");
    }
    depAteDia->CheckValidDate();
    if (!depAteDia->GetDate()) {
        set_focus(*depAteDia);
        abort_with("AteDia_Vazio");
    }
}

void TfrmAcompObjtVenda::rdbFilialTodosClick() {
    destino_->all_branches_selected();
}
void TfrmAcompObjtVenda::rdbFilialListaClick() {
    destino_->branch_list_selected();
}
void TfrmAcompObjtVenda::rdbLojaTodosClick() {
    destino_->all_stores_selected();
}
void TfrmAcompObjtVenda::rdbLojaListaClick() {
    destino_->store_list_selected();
}
void TfrmAcompObjtVenda::btpFilialDestinoClick() {
    destino_->choose_branches();
}
void TfrmAcompObjtVenda::btpLojaDestinoClick() {
    destino_->choose_stores();
}
void TfrmAcompObjtVenda::Vd_CdFilialDestino(bool flag) {
    destino_->check_branches(flag);
}
// Runs only on confirm, while the branch check also runs when the person leaves grbFilial.
void TfrmAcompObjtVenda::Vd_CdLojaDestino(bool flag) {
    destino_->check_stores(flag);
}
