// The planning screen as a whole: form settings, the message table, the destination through the
// choice shared with the transfer screen, and what happens on create, activate and close.
#include "Cli_vnd06803.hpp"

#include "objv/host/planner_filter.hpp"

namespace tk = objv::tk;
namespace host = objv::host;
using objv::wire::FieldType;

namespace {

// Each entry is a key, a bar and the text; Msg and abort_with look the text up by that key, so a
// renamed key must change at its callers too. Neighbouring literals without a comma between them
// are joined into one entry, as in Pesos_Inv: a comma lost between two entries would silently
// merge them and lose the second key.
const std::vector<std::string> kMessages = {
    "FILIAL|Filial",
    "Filial_vazia|Filial deve ser informada.",
    "Loja|Loja",
    "Loja_vazia|Loja deve ser informada.",
    "COD_NAO_CAD_LOJA|Loja não cadastrada.",
    "Mes_Vazio|Mês deve ser informado.",
    "Fechados_Inv|Dias fechados devem ser dias do mês separados por ponto e vírgula (ex.: 1;21).",
    "Total_Vazio|Total por loja deve ser informado.",
    "Total_Inv|Total por loja deve ser um valor maior ou igual a zero (ex.: 45.000,00).",
    "Pesos_Inv|Pesos devem ser sete números não negativos, de segunda a domingo, separados por "
    "ponto e vírgula (ex.: 1;1;1;1;1,2;1,5;0,8).",
    "Anos_Inv|Anos atrás deve ser um número de 1 a 10.",
    "Reajuste_Inv|Reajuste deve estar entre -99,99 e 1000 %.",
    "Conf_Substituir|Os objetivos do mês das lojas escolhidas serão substituídos. Deseja "
    "continuar?",
    "Conf_Plano|Deseja gravar o planejamento?",
    "Plano_Gravado|Planejamento gravado.",
    "Mes_Aprovado|Mês %m da filial %f aprovado: alterações bloqueadas.",
    "Total_Rede_Vazio|Total da rede deve ser informado.",
    "Total_Rede_Inv|Total da rede deve ser um valor maior ou igual a zero (ex.: 1.500.000,00).",
    "Mes_Base_Vazio|Mês base deve ser informado.",
    "Participacoes_Inv|Participações devem ser filial/loja=percentual de 0 a 100, cada loja uma "
    "vez, separados por ponto e vírgula (ex.: 0001/9=2,5;0002/3=1).",
    "Rede_Lojas|O total da rede é distribuído entre todas as lojas das filiais: escolha todas "
    "as lojas.",
};

} // namespace

// The control pointers are null until the build steps have run, so wire_handlers comes last.
// build_frame comes first because it also creates destino_ and loads the messages.
TfrmPlanObjtVenda::TfrmPlanObjtVenda() : TfrmRotiGeral("frmPlanObjtVenda", "TfrmPlanObjtVenda") {
    build_frame();
    build_entries();
    build_undo();
    wire_handlers();
}

TfrmPlanObjtVenda::~TfrmPlanObjtVenda() {
    // Released without its close handler (the application dropping every form).
    if (frmPlanObjtVenda == this)
        boIdCriadoPlano = false;
}

void TfrmPlanObjtVenda::build_frame() {
    set_caption("Planejamento de Objetivos de Venda");
    lblCodTela->set_caption("VND06803");
    set_help_context(13006803);
    set_help_file("PdvHelp.hlp");
    set_window_kind(tk::WindowKind::MdiChild);
    set_bounds({195, 120, 491, 596});
    grbDadosRel->set_align(tk::Align::Left);
    grbDadosRel->set_bounds({0, 0, 428, 569});
    grbDadosRel->set_tab_order(0);
    panMenu->set_bounds({428, 0, 55, 569});
    msgPadrao->Messages = kMessages;

    // The handlers, the checks and LimpaTela use destino_ without testing it, so it must exist
    // before any of them can run.
    destino_ = std::make_unique<DestinationChoice>(*this, stFiliaisPlano, stLojasPlano);
    destino_->build(grbDadosRel, {8, 8, 415, 100}, 0);

    // One row per planned day of the first store; the totals are read from the first row. The
    // types matter to the readers in plan.cpp: integer_of gives 0 for a value that isn't an
    // integer and real_of gives 0.0 for one that isn't a real, so a changed type would show zeros
    // in the preview instead of failing.
    cdsPlano = &add_record_set("cdsPlano");
    cdsPlano->add_field("CDFILIAL", FieldType::String, 4);
    cdsPlano->add_field("CDLOJA", FieldType::String, 10);
    cdsPlano->add_field("DTMETAVNDLOJ", FieldType::Date);
    cdsPlano->add_field("VRMETAVNDLOJ", FieldType::Float);
    cdsPlano->add_field("QTLOJAS", FieldType::Integer);
    cdsPlano->add_field("QTREGISTROS", FieldType::Integer);
    cdsPlano->add_field("QTLOJASSEMHIST", FieldType::Integer);
    cdsPlano->add_field("NRLOTE", FieldType::String, 32);
    cdsPlano->add_field("VRTOTAL", FieldType::Float);
    cdsPlano->add_field("DSLOJAS", FieldType::String, 0); // every store the plan reaches
    cdsPlano->add_field("QTLOJASMAIS", FieldType::Integer);

    // Kept apart from cdsPlano because its rows are stores, not days. The batch and the row count
    // bear the same names in both sets, and remember_batch takes the record set as its argument.
    cdsPlanoVendas = &add_record_set("cdsPlanoVendas");
    cdsPlanoVendas->add_field("CDFILIAL", FieldType::String, 4);
    cdsPlanoVendas->add_field("CDLOJA", FieldType::String, 10);
    cdsPlanoVendas->add_field("CDREGIAO", FieldType::String, 10);
    cdsPlanoVendas->add_field("VRTOTAL", FieldType::Float);
    cdsPlanoVendas->add_field("PCPARTICIPACAO", FieldType::Float);
    cdsPlanoVendas->add_field("NMMETODO", FieldType::String, 60);
    cdsPlanoVendas->add_field("PCERRO", FieldType::Float);
    cdsPlanoVendas->add_field("QTDIAS", FieldType::Integer);
    cdsPlanoVendas->add_field("QTLOJAS", FieldType::Integer);
    cdsPlanoVendas->add_field("QTREGISTROS", FieldType::Integer);
    cdsPlanoVendas->add_field("VRTOTALGERAL", FieldType::Float);
    cdsPlanoVendas->add_field("NRLOTE", FieldType::String, 32);
    cdsPlanoVendas->add_field("QTLOJASMAIS", FieldType::Integer);
}

// Declared as never returning, so it relies on MensErro raising when its second argument is true.
// Code after a call, such as the rest of a check, may count on not being reached.
void TfrmPlanObjtVenda::abort_with(const char* key) const {
    host::MensErro(msgPadrao->Msg(key), true);
}

void TfrmPlanObjtVenda::FormCreate() {
    TfrmRotiGeral::FormCreate();
    // Must come before the month is set, since it empties depMes and the closed days.
    LimpaTela();
    // The month the planner is looking at on the sales-target screen, unless they choose another.
    if (const auto month = host::planner_filter().month) {
        // The month is set by code, not by the person leaving the field, so the holidays are
        // filled in explicitly, and after the date they depend on. With March in the filter the
        // screen opens on March and its holidays; with no month there it opens blank.
        depMes->SetDate(*month);
        PreencheFeriados();
    }
}

void TfrmPlanObjtVenda::FormActivate() {
    // Nothing is reset here, so entries survive a switch to another window and back.
    repaint();
}

void TfrmPlanObjtVenda::FormClose() {
    TfrmRotiGeral::FormClose();
    // The normal way the flag is cleared; the destructor covers a form released without being
    // closed.
    boIdCriadoPlano = false;
}

// This and the five handlers below only pass the click on: the choice of branches and stores is
// held by destino_, which sbtConfirmaClick later asks for the server's arguments.
void TfrmPlanObjtVenda::rdbFilialTodosClick() {
    destino_->all_branches_selected();
}
void TfrmPlanObjtVenda::rdbFilialListaClick() {
    destino_->branch_list_selected();
}
void TfrmPlanObjtVenda::rdbLojaTodosClick() {
    destino_->all_stores_selected();
}
void TfrmPlanObjtVenda::rdbLojaListaClick() {
    destino_->store_list_selected();
}
void TfrmPlanObjtVenda::btpFilialDestinoClick() {
    destino_->choose_branches();
}
void TfrmPlanObjtVenda::btpLojaDestinoClick() {
    destino_->choose_stores();
}
// Both leaving the branch group and confirming pass true, so an empty branch entry is refused at
// either point.
void TfrmPlanObjtVenda::Vd_CdFilialDestino(bool flag) {
    destino_->check_branches(flag);
}
// On confirming it runs right after the branch check, so a fault in the branches is reported
// before one in the stores.
void TfrmPlanObjtVenda::Vd_CdLojaDestino(bool flag) {
    destino_->check_stores(flag);
}
