// The sales-target screen as a whole: layout, message table, record sets, queries, data sources,
// the connection to the application server, and what happens on create, activate and close, and
// for the print and transfer commands.
#include "Cli_vnd06800.hpp"

#include "objv/screens/lookup_queries.hpp"
#include "objv/screens/openers.hpp"

namespace tk = objv::tk;
namespace host = objv::host;
namespace lookups = objv::lookups;
using objv::wire::FieldType;

namespace {

constexpr int kCtrlT = 16468;
static_assert(tk::shortcut(tk::kCtrl, 'T') == kCtrlT);
constexpr int kCtrlL = tk::shortcut(tk::kCtrl, 'L');

// The screen's message table: every rule shows its messages by key through it.
const std::vector<std::string> kMessages = {
    "Excl|Confirma exclusão?",
    "INFO_COD_FILIAL|Filial deve ser informada.",
    "COD_NAO_CAD_FILIAL|Filial não cadastrada.",
    "MESANO_VAZIO|Mês/Ano deve ser informado.",
    "MESANO_INV|Mês/Ano inválido.",
    "DIA_VAZIO|Dia deve ser informado.",
    "DIA_INV|Dia inválido para Mês/Ano informado.",
    "META_VAZIO|Objetivo de Venda deve ser informado.",
    "DIA_CAD|Dia já cadastrado.",
    "INFO_COD_LOJA|Loja deve ser informada.",
    "COD_NAO_CAD_LOJA|Loja não cadastrada.",
    "PRODUTO_DEVE_SER|Produto deve ser informado.",
    "RestProd_inf|Produto já cadastrado para a Data informada.",
    "PRODUTO|Produto",
    "QTD_VAZIO|Objetivo de Venda (Qtde) deve ser informado.",
    "PRODUTO_NAO_CAD|Produto não cadastrado.",
    "Prod_Null|Não há produto cadastrado ou este Nível já está cadastrado",
};

void set_left(tk::Control& c, int left) {
    auto b = c.bounds();
    b.left = left;
    c.set_bounds(b);
}

void set_top(tk::Control& c, int top) {
    auto b = c.bounds();
    b.top = top;
    c.set_bounds(b);
}

tk::Field& add_field(tk::RecordSet& set, std::string name, FieldType type, int size = 0,
                     std::string label = {}) {
    auto& f = set.add_field(std::move(name), type, size);
    if (!label.empty())
        f.set_display_label(std::move(label));
    return f;
}

void same_text_in_every_dialect(host::TADOIBQuery& q, const std::string& text) {
    q.SQL = q.SQL_ORACLE = q.SQL_MSSQL = q.SQL_IB = text;
}

} // namespace

TfrmObjtVenda::TfrmObjtVenda() : TfrmPadraoGrid("frmObjtVenda", "TfrmObjtVenda") {
    build_frame();
    build_filter();
    build_daily();
    build_product_tab();
    wire_handlers();
    // The screen is whole now: commands, tabs and columns start in the settings of its state.
    dtsPadraoStateChange(*dtsPadrao);
}

TfrmObjtVenda::~TfrmObjtVenda() {
    // The queries' rows die with the controls, before the data sources bound to them; unbinding
    // them then would run the branch lock on edits already gone.
    dtsFilial->on_state_change = nullptr;
    dtsFilial->set_record_set(nullptr);
    dtsLoja->set_record_set(nullptr);
    // Released without its close handler (the application dropping every form): the factory
    // must not take this instance for a live one afterwards.
    if (frmObjtVenda == this)
        boIdCriado = false;
}

void TfrmObjtVenda::build_frame() {
    // Screen properties.
    set_caption("Objetivo de Vendas");
    lblCodTela->set_caption("VND06800");
    set_window_kind(tk::WindowKind::MdiChild);
    set_bounds({773, 255, 509, 352});
    set_help_context(13006800);
    set_help_file("PdvHelp.hlp");

    // Toolbar.
    auto toolbar = panMenu->bounds();
    toolbar.width = 493;
    panMenu->set_bounds(toolbar);
    sbtAutomatico = &add<host::TButtonFlat>("sbtAutomatico", panMenu);
    sbtAutomatico->set_bounds({184, 4, 21, 21});
    sbtAutomatico->set_hint("Transferência de Objetivos de Vendas(Geral)");
    sbtAutomatico->set_glyph("sbtAutomatico"); // normal and disabled images
    sbtPlanejamento = &add<host::TButtonFlat>("sbtPlanejamento", panMenu);
    // After the standard buttons, so that they keep their places.
    sbtPlanejamento->set_bounds({329, 4, 21, 21});
    sbtPlanejamento->set_hint("Planejamento de Objetivos de Venda");
    sbtPlanejamento->set_glyph("sbtPlanejamento");
    sbtPlanilha = &add<host::TButtonFlat>("sbtPlanilha", panMenu);
    sbtPlanilha->set_bounds({353, 4, 21, 21});
    sbtPlanilha->set_hint("Planilha de Objetivos de Venda");
    sbtPlanilha->set_glyph("sbtPlanejamento");
    sbtAcompanhamento = &add<host::TButtonFlat>("sbtAcompanhamento", panMenu);
    sbtAcompanhamento->set_bounds({377, 4, 21, 21});
    sbtAcompanhamento->set_hint("Acompanhamento de Objetivos de Venda");
    sbtAcompanhamento->set_glyph("sbtPlanejamento");
    set_left(*sbtImprimir, 221);
    set_left(*sbtAjuda, 257);
    set_left(*sbtFechar, 293);

    // Page control and navigator panel.
    auto pages = pgcPadrao->bounds();
    pages.top = 118;
    pages.width = 493;
    pages.height = 157;
    pgcPadrao->set_bounds(pages);
    tshPadrao->set_caption("Geral");
    set_top(*panNavigator, 275);
    dbtNome->set_field_name("DTMETAVNDLOJ");

    // Maintenance menu: the month's history; the planning entry after a separator; then a
    // separator and the transfer entry at its end.
    mnuHistorico = &add<tk::MenuItem>("mnuHistorico", mnuManutencao);
    mnuHistorico->set_caption("Histórico");
    mnuHistorico->set_hint("Alterações dos objetivos do mês carregado");
    N2 = &add<tk::MenuItem>("N2", mnuManutencao);
    N2->set_caption("-");
    mnuPlanejamento = &add<tk::MenuItem>("mnuPlanejamento", mnuManutencao);
    mnuPlanejamento->set_caption("Planejamento de Objetivos de Venda");
    mnuPlanejamento->set_hint("Planejamento de Objetivos");
    mnuPlanejamento->set_shortcut(kCtrlL);
    mnuPlanilha = &add<tk::MenuItem>("mnuPlanilha", mnuManutencao);
    mnuPlanilha->set_caption("Planilha de Objetivos de Venda");
    mnuPlanilha->set_hint("Lojas × dias do mês, digitados e colados como numa planilha");
    mnuPlanilha->set_shortcut(tk::shortcut(tk::kCtrl, 'K'));
    mnuAcompanhamento = &add<tk::MenuItem>("mnuAcompanhamento", mnuManutencao);
    mnuAcompanhamento->set_caption("Acompanhamento de Objetivos de Venda");
    mnuAcompanhamento->set_hint(
        "Objetivo e realizado das lojas no mês até o dia, pior atingimento primeiro");
    mnuAcompanhamento->set_shortcut(tk::shortcut(tk::kCtrl, 'G'));
    mnuLotes = &add<tk::MenuItem>("mnuLotes", mnuManutencao);
    mnuLotes->set_caption("Lotes");
    mnuLotes->set_hint("Transferências, planejamentos e importações recentes, para desfazer");
    mnuLotes->set_shortcut(tk::shortcut(tk::kCtrl, 'B'));
    mnuAprovacao = &add<tk::MenuItem>("mnuAprovacao", mnuManutencao);
    mnuAprovacao->set_caption("Aprovação de Objetivos");
    mnuAprovacao->set_hint("Aprovar e reabrir os meses de uma filial");
    mnuAprovacao->set_shortcut(tk::shortcut(tk::kCtrl, 'J'));
    N1 = &add<tk::MenuItem>("N1", mnuManutencao);
    N1->set_caption("-");
    mnuTransferencia = &add<tk::MenuItem>("mnuTransferencia", mnuManutencao);
    mnuTransferencia->set_caption("Transferência de Objetivos de Vendas");
    mnuTransferencia->set_hint("Transferência de Objetivos");
    mnuTransferencia->set_shortcut(kCtrlT);
    msgPadrao->Messages = kMessages;

    // Record sets of the application server's packets.
    cdsObjtVenda = &add_record_set("cdsObjtVenda");
    add_field(*cdsObjtVenda, "CDFILIAL", FieldType::String, 4);
    add_field(*cdsObjtVenda, "CDLOJA", FieldType::String, 10);
    add_field(*cdsObjtVenda, "DTMETAVNDLOJ", FieldType::Date);
    add_field(*cdsObjtVenda, "DIAVNDLOJ", FieldType::String, 2, "Dia").set_edit_mask("99;1; ");
    add_field(*cdsObjtVenda, "VRMETAVNDLOJ", FieldType::Float, 0, "Objetivo de Venda");
    for (const char* hidden : {"CDFILIAL", "CDLOJA", "DTMETAVNDLOJ"})
        cdsObjtVenda->field(hidden).set_visible(false);

    cdsSugereDia = &add_record_set("cdsSugereDia");
    add_field(*cdsSugereDia, "DTMETAVNDLOJ", FieldType::Date);

    cdsConfereDia = &add_record_set("cdsConfereDia");
    add_field(*cdsConfereDia, "DTMETAVNDLOJ", FieldType::Date);

    cdsMETAVNDPRODLOJA = &add_record_set("cdsMETAVNDPRODLOJA");
    add_field(*cdsMETAVNDPRODLOJA, "CDFILIAL", FieldType::String, 4).set_visible(false);
    add_field(*cdsMETAVNDPRODLOJA, "CDLOJA", FieldType::String, 10);
    add_field(*cdsMETAVNDPRODLOJA, "DTMETAVNDLOJ", FieldType::Date);
    add_field(*cdsMETAVNDPRODLOJA, "CDPRODUTO", FieldType::String, 10).set_visible(false);
    add_field(*cdsMETAVNDPRODLOJA, "QTOBJPRODVENDA", FieldType::Float);
    // As wide as the product tree code it is copied from (cdsProduto, PRODUTO.CDARVPROD).
    add_field(*cdsMETAVNDPRODLOJA, "CDARVPROD", FieldType::String, 20);
    add_field(*cdsMETAVNDPRODLOJA, "NMPRODUTO", FieldType::String, 50);

    cdsProduto = &add_record_set("cdsProduto");
    add_field(*cdsProduto, "CDARVPROD", FieldType::String, 20, "Código");
    auto& product_code = add_field(*cdsProduto, "CDPRODUTO", FieldType::String, 10, "Código");
    product_code.set_display_width(13);
    product_code.set_visible(false);
    add_field(*cdsProduto, "NMPRODUTO", FieldType::String, 50, "Nome");

    cdsRestProd = &add_record_set("cdsRestProd");
    add_field(*cdsRestProd, "CDPRODUTO", FieldType::String, 10);
    add_field(*cdsRestProd, "CDARVPROD", FieldType::String, 20);

    // Lookup queries on the shared database.
    qryFilial = &lookups::add_branch_query(*this, "qryFilial");
    qryFilial->SQL_IB = "SELECT CDFILIAL, NMFILIAL FROM FILIAL,PARAM(:P_CDFILIAL) P_CDFILIAL "
                        "WHERE CDFILIAL = NVLSTR(P_CDFILIAL.PARAM,CDFILIAL) ORDER BY CDFILIAL";
    qryLoja = &lookups::add_store_query(*this, "qryLoja");

    // The product level queries have one text for every dialect.
    qryTestaNivel = &add<host::TADOIBQuery>("qryTestaNivel");
    same_text_in_every_dialect(*qryTestaNivel,
                               "SELECT CDPRODUTO, CDNVPRODUTO, CDARVPROD FROM PRODUTO WHERE "
                               "(CDARVPROD = :P_CDARVPROD ) AND (CDNVPRODUTO = :P_CDNVPRODUTO)");
    qryNivelMax = &add<host::TADOIBQuery>("qryNivelMax");
    same_text_in_every_dialect(*qryNivelMax, "SELECT MAX(CDNVPRODUTO)AS NIVELMAX FROM PRODUTO");
    add_field(qryNivelMax->Query(), "NIVELMAX", FieldType::String, 1);

    // Data sources.
    dtsPadrao->set_record_set(cdsObjtVenda);
    dtsObjtVenda = &add_data_source("dtsObjtVenda", cdsObjtVenda);
    dtsMETAVNDPRODLOJA = &add_data_source("dtsMETAVNDPRODLOJA", cdsMETAVNDPRODLOJA);
    dtsPRODUTO = &add_data_source("dtsPRODUTO", cdsProduto);
    dtsFilial = &add_data_source("dtsFilial", &qryFilial->Query());
    dtsLoja = &add_data_source("dtsLoja", &qryLoja->Query());

    // Connection to the application server; host and port come from the shell at each opening.
    netObjVenda = &add<host::TNetConnection>("netObjVenda");
    netObjVenda->ServerName = "Vnd06800.rdmObjtVenda";
    netObjVenda->ThrowException = false;
}

objv::wire::DataPacket TfrmObjtVenda::call_server(const std::string& method,
                                                  std::vector<host::ServerArg> args) {
    return host::checked_call(netObjVenda->Server(), method, std::move(args));
}

void TfrmObjtVenda::FormCreate() {
    TfrmPadraoGrid::FormCreate();
    host::ShowAvi avi(0);
    netObjVenda->Open();
}

void TfrmObjtVenda::netObjVendaBeforeConnect(host::TNetConnection& sender) {
    sender.Port = host::WebPort();
    sender.Host = host::WebURL();
}

void TfrmObjtVenda::FormActivate() {
    repaint();
    // Only the base grid form reads this tag.
    cdsObjtVenda->field("DIAVNDLOJ").set_tag(1);
    // A changed branch clears the store through the branch change rule.
    medFilial->set_text(host::FiliProc());
    edtFilial->set_text(host::NomeFiliProc());
    apply_branch_lock();
    set_focus(medFilial->enabled() ? static_cast<tk::Control&>(*medFilial) : *medLoja);
}

void TfrmObjtVenda::FormClose() {
    boIdCriado = false;
    if (netObjVenda->Connected())
        netObjVenda->Close();
    TfrmPadraoGrid::FormClose();
}

void TfrmObjtVenda::sbtImprimirClick() {
    host::LoadBPL("Vnd06801");
}

void TfrmObjtVenda::sbtAutomaticoClick() {
    CriaObjtVndAutomatico();
}

void TfrmObjtVenda::sbtPlanejamentoClick() {
    CriaPlanObjtVenda();
}

void TfrmObjtVenda::sbtPlanilhaClick() {
    CriaPlanilhaObjtVenda();
}

void TfrmObjtVenda::sbtAcompanhamentoClick() {
    CriaAcompObjtVenda();
}

void TfrmObjtVenda::mnuLotesClick() {
    CriaLoteObjtVenda();
}

void TfrmObjtVenda::mnuAprovacaoClick() {
    CriaAprovObjtVenda();
}

void TfrmObjtVenda::mnuTransferenciaClick() {
    sbtAutomaticoClick();
}
