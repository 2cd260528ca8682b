// Every event of the screen's controls bound to its handler, in one place, once every control
// is built: the map at the top of Cli_vnd06800.hpp lists the same, with the file of each handler.
#include "Cli_vnd06800.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

void TfrmObjtVenda::wire_handlers() {
    // Frame: the connection, the toolbar and the maintenance menu.
    netObjVenda->BeforeConnect = [this](host::TNetConnection& c) { netObjVendaBeforeConnect(c); };
    sbtAutomatico->on_click = [this](tk::Button&) { sbtAutomaticoClick(); };
    mnuTransferencia->on_click = [this](tk::MenuItem&) { mnuTransferenciaClick(); };
    sbtPlanejamento->on_click = [this](tk::Button&) { sbtPlanejamentoClick(); };
    mnuPlanejamento->on_click = [this](tk::MenuItem&) { sbtPlanejamentoClick(); };
    sbtPlanilha->on_click = [this](tk::Button&) { sbtPlanilhaClick(); };
    mnuPlanilha->on_click = [this](tk::MenuItem&) { sbtPlanilhaClick(); };
    sbtAcompanhamento->on_click = [this](tk::Button&) { sbtAcompanhamentoClick(); };
    mnuAcompanhamento->on_click = [this](tk::MenuItem&) { sbtAcompanhamentoClick(); };
    mnuLotes->on_click = [this](tk::MenuItem&) { mnuLotesClick(); };
    mnuAprovacao->on_click = [this](tk::MenuItem&) { mnuAprovacaoClick(); };
    mnuHistorico->on_click = [this](tk::MenuItem&) { mnuHistoricoClick(); };

    // Filter panel.
    panFiltro->on_enter = [this](tk::Control&) { panFiltroEnter(); };
    panFiltro->on_exit = [this](tk::Control&) { panFiltroExit(); };
    medFilial->on_change = [this](tk::Edit&) { medFilialChange(); };
    medFilial->on_exit = [this](tk::Control&) { medFilialExit(); };
    medLoja->on_change = [this](tk::Edit&) { medLojaChange(); };
    medLoja->on_exit = [this](tk::Control&) { medLojaExit(); };
    btpFilial->OnBeforePesq = [this](host::TBtnPesquisa&) { btpFilialBeforePesq(); };
    btpFilial->OnAfterPesq = [this](host::TBtnPesquisa&) { btpFilialAfterPesq(); };
    btpLoja->OnBeforePesq = [this](host::TBtnPesquisa&) { btpLojaBeforePesq(); };
    btpLoja->OnAfterPesq = [this](host::TBtnPesquisa&) { btpLojaAfterPesq(); };
    depData->on_change = [this](tk::Edit&) { depDataChange(); };
    dtsFilial->on_state_change = [this](tk::DataSource&) { dtsFilialStateChange(); };

    // Daily targets.
    dbgPadrao->on_col_exit = [this](tk::Grid&) { dbgPadraoColExit(); };
    cdsObjtVenda->on_new_record = [this](tk::RecordSet&) { cdsObjtVendaNewRecord(); };
    cdsObjtVenda->before_post = [this](tk::RecordSet&) { cdsObjtVendaBeforePost(); };
    // A delete is sent to the server the same way as a post.
    cdsObjtVenda->after_post = [this](tk::RecordSet&) { cdsObjtVendaAfterPost(); };
    cdsObjtVenda->after_delete = [this](tk::RecordSet&) { cdsObjtVendaAfterPost(); };
    cdsObjtVenda->after_cancel = [this](tk::RecordSet&) { cdsObjtVendaAfterCancel(); };

    // Product targets: the page control and the daily row they follow, the grid, the rows.
    cdsObjtVenda->after_scroll = [this](tk::RecordSet&) { cdsObjtVendaAfterScroll(); };
    pgcPadrao->on_enter = [this](tk::Control&) { pgcPadraoEnter(); };
    pgcPadrao->on_change = [this](tk::PageControl&) { pgcPadraoChange(); };
    dbgProduto->on_col_exit = [this](tk::Grid&) { dbgProdutoColExit(); };
    dbgProduto->on_key_press = [this](tk::Grid& g, char32_t& key) { dbgProdutoKeyPress(g, key); };
    dbgProduto->on_edit_button_click = [this](tk::Grid&) { dbgProdutoEditButtonClick(); };
    cdsMETAVNDPRODLOJA->before_insert = [this](tk::RecordSet&) {
        cdsMETAVNDPRODLOJABeforeInsert();
    };
    cdsMETAVNDPRODLOJA->after_insert = [this](tk::RecordSet&) { cdsMETAVNDPRODLOJAAfterInsert(); };
    cdsMETAVNDPRODLOJA->after_cancel = [this](tk::RecordSet&) { cdsMETAVNDPRODLOJAAfterCancel(); };
    cdsMETAVNDPRODLOJA->before_post = [this](tk::RecordSet&) { cdsMETAVNDPRODLOJABeforePost(); };
    cdsMETAVNDPRODLOJA->after_post = [this](tk::RecordSet&) { cdsMETAVNDPRODLOJAAfterPost(); };
    cdsMETAVNDPRODLOJA->after_delete = [this](tk::RecordSet&) { cdsMETAVNDPRODLOJAAfterDelete(); };
}
