// The transfer screen as a whole: form settings, layout of the frame, the message table, the
// record sets of the server's answers, and what happens on create, activate and close.
#include "Cli_vnd06802.hpp"

namespace tk = objv::tk;
namespace host = objv::host;
using objv::wire::FieldType;

namespace {

// Every rule of the screen shows its messages by key through this table. Some entries are
// asked for by no rule; the table keeps them so that it stays the screen's whole catalogue.
const std::vector<std::string> kMessages = {
    "FILIAL|Filial",
    "Filial_vazia|Filial deve ser informada.",
    "Loja|Loja",
    "Loja_vazia|Loja deve ser informada.",
    "COD_NAO_CAD_FILIAL|Filial não cadastrada.",
    "COD_NAO_CAD_LOJA|Loja não cadastrada.",
    "Dia_Vazio|Não existem dados para origem informada.",
    "DiaDest_Ja_Cad|Já existem dados cadastradas no período informado para destino.",
    "Conf_Transf|Transferência terminada.",
    "Data_Menor|Final do período destino  não pode ser menor que início do período destino.",
    "Dest_Ini_Vazia|Início do período destino deve ser informado.",
    "Dest_Fin_Vazia|Final do período destino deve ser informado.",
    "DtOrigem_Vazia|Data origem deve ser informada.",
    "Transf_Comp|Transferência terminada. Deseja realizar outra transferência ?",
    "Origem_Ini_Vazia|Início do período origem deve ser informado.",
    "Origem_Fin_Vazia|Final do período origem deve ser informado.",
    "DataOrig_Menor|Final do período origem não pode ser menor que início do período origem.",
    "Per_Dif|Período origem e período destino devem ter o mesmo número de dias.",
    "Inf_Grav|Já existem dados gravados para o período destino informado",
    "PriDia_Dif|Dia do período origem deve ser igual ao dia do período destino.",
    "Reajuste_Inv|Reajuste deve estar entre -99,99 e 1000 %.",
    "Mes_Aprovado|Mês %m da filial %f aprovado: alterações bloqueadas.",
};

// The four columns of the destination test and of the origin read.
void add_target_fields(tk::RecordSet& set) {
    set.add_field("CDFILIAL", FieldType::String, 4);
    set.add_field("CDLOJA", FieldType::String, 10);
    set.add_field("DTMETAVNDLOJ", FieldType::Date);
    set.add_field("VRMETAVNDLOJ", FieldType::Float);
}

} // namespace

TfrmObjtVndAutomatico::TfrmObjtVndAutomatico()
    : TfrmRotiGeral("frmObjtVndAutomatico", "TfrmObjtVndAutomatico") {
    build_frame();
    build_origin();
    build_destination();
    build_periods();
    build_uplift();
    build_undo();
    wire_handlers();
}

TfrmObjtVndAutomatico::~TfrmObjtVndAutomatico() {
    // Released without its close handler (the application dropping every form): the factory
    // must not take this instance for a live one afterwards.
    if (frmObjtVndAutomatico == this)
        boIdCriadoAutomatico = false;
}

void TfrmObjtVndAutomatico::build_frame() {
    set_caption("Transferência de Objetivos de Vendas");
    lblCodTela->set_caption("VND06802");
    set_help_context(13006802);
    set_help_file("PdvHelp.hlp");
    set_window_kind(tk::WindowKind::MdiChild);
    set_bounds({195, 151, 491, 330});

    // The data group box on the left, the button panel at its right.
    grbDadosRel->set_align(tk::Align::Left);
    grbDadosRel->set_bounds({0, 0, 428, 303});
    grbDadosRel->set_tab_order(0);
    panMenu->set_bounds({428, 0, 55, 303});

    msgPadrao->Messages = kMessages;

    // Answers of the server; only whether they hold a row is used.
    cdsTestaObjt = &add_record_set("cdsTestaObjt");
    add_target_fields(*cdsTestaObjt);
    cdsMetaVndLoja = &add_record_set("cdsMetaVndLoja");
    add_target_fields(*cdsMetaVndLoja);
}

void TfrmObjtVndAutomatico::abort_with(const char* key) const {
    host::MensErro(msgPadrao->Msg(key), true);
}

void TfrmObjtVndAutomatico::FormCreate() {
    TfrmRotiGeral::FormCreate();
    boPrimeiraAtivacao = true;
}

void TfrmObjtVndAutomatico::FormActivate() {
    repaint();
    // Later activations (switching between the host's windows) keep every entry.
    if (!boPrimeiraAtivacao)
        return;
    stFiliaisDestino = "T";
    stLojasDestino = "T";
    depPerOrigemInicial->clear();
    depPerOrigemFinal->clear();
    depPerDestinoInicial->clear();
    depPerDestinoFinal->clear();
    boPrimeiraAtivacao = false;
    show_scope();
    if (apply_origin_branch_lock())
        set_focus(*medLojaOrigem);
}

void TfrmObjtVndAutomatico::FormClose() {
    TfrmRotiGeral::FormClose();
    boIdCriadoAutomatico = false;
}
