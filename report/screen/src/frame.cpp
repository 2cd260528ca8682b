// The report screen as a whole: form settings, layout of the frame, the message table, the
// connection to the application server, and what happens on create, activate and close.
#include "Cli_vnd06801.hpp"

#include "objv/host/planner_filter.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// Every rule of the screen shows its messages by key through this table.
const std::vector<std::string> kMessages = {
    "INFO_COD_FILIAL|Filial deve ser informada.",
    "COD_NAO_CAD_FILIAL|Filial não cadastrada.",
    "INFO_COD_LOJA|Loja deve ser informada.",
    "COD_NAO_CAD_LOJA|Loja não cadastrada.",
    "SEM_LOJAS|A filial não tem lojas cadastradas.",
    "PER_INI_VAZIO|Mês inicial deve ser informado.",
    "PER_FIN_VAZIO|Mês final deve ser informado.",
    "PER_INV|Mês/Ano inválido.",
    "PER_INVERTIDO|Mês final não pode ser anterior ao mês inicial.",
    "PER_LONGO|O período não pode passar de 12 meses.",
    "SEM_DADOS|Não há objetivos de venda no período informado.",
};

} // namespace

TfrmRelObjtVenda::TfrmRelObjtVenda() : TfrmRotiGeral("frmRelObjtVenda", "TfrmRelObjtVenda") {
    build_frame();
    build_filter();
    wire_handlers();
}

TfrmRelObjtVenda::~TfrmRelObjtVenda() {
    // The queries' rows die with the controls, before the data sources bound to them.
    dtsFilial->set_record_set(nullptr);
    dtsLoja->set_record_set(nullptr);
    // Released without its close handler (the application dropping every form): the factory
    // must not take this instance for a live one afterwards.
    if (frmRelObjtVenda == this)
        boIdCriadoRel = false;
}

void TfrmRelObjtVenda::build_frame() {
    set_caption("Relatório de Objetivos de Venda");
    lblCodTela->set_caption("VND06801");
    set_help_context(13006801);
    set_help_file("PdvHelp.hlp");
    set_window_kind(tk::WindowKind::MdiChild);
    set_bounds({200, 120, 470, 330});

    grbDadosRel->set_align(tk::Align::Left);
    grbDadosRel->set_bounds({0, 0, 407, 303});
    grbDadosRel->set_tab_order(0);
    panMenu->set_bounds({407, 0, 55, 303});
    sbtConfirma->set_hint("Gerar relatório");

    msgPadrao->Messages = kMessages;

    // The screen reads the same targets the maintenance screen writes, from the same server.
    netObjVenda = &add<host::TNetConnection>("netObjVenda");
    netObjVenda->ServerName = "Vnd06800.rdmObjtVenda";
    netObjVenda->ThrowException = false;
}

void TfrmRelObjtVenda::abort_with(const char* key) const {
    host::MensErro(msgPadrao->Msg(key), true);
}

objv::wire::DataPacket TfrmRelObjtVenda::call_server(const std::string& method,
                                                     std::vector<host::ServerArg> args) {
    return host::checked_call(netObjVenda->Server(), method, std::move(args));
}

void TfrmRelObjtVenda::FormCreate() {
    TfrmRotiGeral::FormCreate();
    host::ShowAvi avi(0);
    netObjVenda->Open();
}

void TfrmRelObjtVenda::netObjVendaBeforeConnect(host::TNetConnection& sender) {
    sender.Port = host::WebPort();
    sender.Host = host::WebURL();
}

void TfrmRelObjtVenda::FormActivate() {
    repaint();
    // The shell's current branch, as on the maintenance screen; a changed branch clears the
    // store through the change rule.
    medFilial->set_text(host::FiliProc());
    edtFilial->set_text(host::NomeFiliProc());
    apply_branch_lock();
    if (!started_from_filter_) {
        started_from_filter_ = true;
        start_from_planner_filter();
    }
    if (medFilial->enabled())
        set_focus(*medFilial);
    else if (rdbLojaUma->checked())
        set_focus(*medLoja);
    else
        set_focus(*rdbLojaTodas);
}

void TfrmRelObjtVenda::start_from_planner_filter() {
    // What the planner is looking at on the sales-target screen: its branch (where the branch
    // is not locked), its store, its month as the whole period.
    const host::PlannerFilter f = host::planner_filter();
    if (!f.branch.empty() && medFilial->enabled() && f.branch != medFilial->text()) {
        medFilial->set_text(f.branch);
        edtFilial->set_text(f.branch_name);
    }
    if (!f.store.empty() && f.branch == medFilial->text() && rdbLojaUma->checked()) {
        medLoja->set_text(f.store);
        edtLoja->set_text(f.store_name);
    }
    if (f.month) {
        depMesInicial->SetDate(*f.month);
        depMesFinal->SetDate(*f.month);
    }
}

void TfrmRelObjtVenda::apply_branch_lock() {
    medFilial->set_enabled(!host::ModuFili());
    btpFilial->set_enabled(medFilial->enabled());
}

void TfrmRelObjtVenda::FormClose() {
    boIdCriadoRel = false;
    if (netObjVenda->Connected())
        netObjVenda->Close();
    TfrmRotiGeral::FormClose();
}
