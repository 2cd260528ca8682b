// The sheet screen as a whole: form settings, the message table, the destination through the
// choice shared with the transfer and planning screens, and what happens on create and close.
#include "Cli_vnd06805.hpp"

#include "objv/host/planner_filter.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// Each entry is a key and its text parted by a bar. The code asks for a text by key, as in
// abort_with("Mes_Vazio"), so a renamed key must change at its uses too.
const std::vector<std::string> kMessages = {
    "FILIAL|Filial",
    "Filial_vazia|Filial deve ser informada.",
    "Loja|Loja",
    "Loja_vazia|Loja deve ser informada.",
    "COD_NAO_CAD_LOJA|Loja não cadastrada.",
    "Mes_Vazio|Mês deve ser informado.",
    "Fechados_Inv|Dias fechados devem ser dias do mês separados por ponto e vírgula (ex.: 1;21).",
    "Ajuste_Inv|Informe o percentual ou o total do ajuste (ex.: 10 ou 45.000,00).",
    "Sem_Lojas|Nenhuma loja de destino encontrada.",
    "Descartar|As alterações não gravadas da planilha serão perdidas. Deseja continuar?",
    "Nada_Gravar|Nenhuma alteração a gravar.",
    "Gravada|Planilha gravada.",
    "Conflito|Deseja manter os seus valores nessas células? Sim grava os seus valores sobre os "
    "do outro usuário; Não recarrega a planilha com os valores gravados.",
};

} // namespace

// The handlers are wired last because the control pointers are null until the build methods have
// set them.
TfrmPlanilhaObjtVenda::TfrmPlanilhaObjtVenda()
    : TfrmRotiGeral("frmPlanilhaObjtVenda", "TfrmPlanilhaObjtVenda") {
    build_frame();
    build_sheet();
    build_saving();
    wire_handlers();
}

// Another instance being destroyed must not mark the one the global names as gone.
TfrmPlanilhaObjtVenda::~TfrmPlanilhaObjtVenda() {
    if (frmPlanilhaObjtVenda == this)
        boIdCriadoPlanilha = false;
}

void TfrmPlanilhaObjtVenda::build_frame() {
    set_caption("Planilha de Objetivos de Venda");
    lblCodTela->set_caption("VND06805");
    set_help_context(13006805);
    set_help_file("PdvHelp.hlp");
    set_window_kind(tk::WindowKind::MdiChild);
    set_bounds({120, 80, 900, 560});
    grbDadosRel->set_align(tk::Align::Left);
    grbDadosRel->set_bounds({0, 0, 837, 533});
    grbDadosRel->set_tab_order(0);
    panMenu->set_bounds({837, 0, 55, 533});
    msgPadrao->Messages = kMessages;

    // Must exist before any handler runs: the destination handlers and read_month() use destino_
    // without checking it.
    destino_ = std::make_unique<DestinationChoice>(*this, stFiliaisPlanilha, stLojasPlanilha);
    destino_->build(grbDadosRel, {8, 8, 415, 100}, 0);
}

// Does not return, and callers count on it: sbtConfirmaClick() reads the month without a test
// because Vd_Mes(true) would have stopped here had it been empty.
void TfrmPlanilhaObjtVenda::abort_with(const char* key) const {
    host::MensErro(msgPadrao->Msg(key), true);
}

void TfrmPlanilhaObjtVenda::FormCreate() {
    TfrmRotiGeral::FormCreate();
    destino_->reset();
    // Both module variables go back to "T" on each create, so a choice made in an earlier opening
    // does not carry over.
    stFiliaisPlanilha = "T";
    stLojasPlanilha = "T";
    // The holidays are filled in by hand here because depMesExit(), which does it otherwise, runs
    // when the person leaves the field, not when code sets the date.
    if (const auto month = host::planner_filter().month) {
        depMes->SetDate(*month);
        PreencheFeriados();
    }
}

// Clears the flag at closing, without waiting for the destructor.
void TfrmPlanilhaObjtVenda::FormClose() {
    TfrmRotiGeral::FormClose();
    boIdCriadoPlanilha = false;
}

// This handler and the ones after it only pass the event on; the rules for branches and stores
// live in the shared choice.
void TfrmPlanilhaObjtVenda::rdbFilialTodosClick() {
    destino_->all_branches_selected();
}
void TfrmPlanilhaObjtVenda::rdbFilialListaClick() {
    destino_->branch_list_selected();
}
void TfrmPlanilhaObjtVenda::rdbLojaTodosClick() {
    destino_->all_stores_selected();
}
void TfrmPlanilhaObjtVenda::rdbLojaListaClick() {
    destino_->store_list_selected();
}
void TfrmPlanilhaObjtVenda::btpFilialDestinoClick() {
    destino_->choose_branches();
}
void TfrmPlanilhaObjtVenda::btpLojaDestinoClick() {
    destino_->choose_stores();
}
void TfrmPlanilhaObjtVenda::Vd_CdFilialDestino(bool flag) {
    destino_->check_branches(flag);
}
void TfrmPlanilhaObjtVenda::Vd_CdLojaDestino(bool flag) {
    destino_->check_stores(flag);
}
