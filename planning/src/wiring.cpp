// Every event of the screen's controls bound to its handler, in one place, once every control
// is built: the map at the top of Cli_vnd06803.hpp lists the same, with the file of each handler.
#include "Cli_vnd06803.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

void TfrmPlanObjtVenda::wire_handlers() {
    // Destination: the shared choice's controls, this screen's handlers.
    DestinationChoice& d = *destino_;
    d.rdbFilialTodos->on_click = [this](tk::RadioButton&) { rdbFilialTodosClick(); };
    d.rdbFilialLista->on_click = [this](tk::RadioButton&) { rdbFilialListaClick(); };
    d.rdbLojaTodos->on_click = [this](tk::RadioButton&) { rdbLojaTodosClick(); };
    d.rdbLojaLista->on_click = [this](tk::RadioButton&) { rdbLojaListaClick(); };
    d.btpFilialDestino->OnClick = [this](host::TBtnPesquisa&) { btpFilialDestinoClick(); };
    d.btpLojaDestino->OnClick = [this](host::TBtnPesquisa&) { btpLojaDestinoClick(); };
    d.grbFilial->on_exit = [this](tk::Control&) { Vd_CdFilialDestino(true); };

    // Month, method.
    depMes->on_exit = [this](tk::Control&) { depMesExit(); };
    rdbDistribuir->on_click = [this](tk::RadioButton&) { rdbDistribuirClick(); };
    rdbHistorico->on_click = [this](tk::RadioButton&) { rdbHistoricoClick(); };
    rdbPrevisao->on_click = [this](tk::RadioButton&) { rdbPrevisaoClick(); };
    rdbTotalRede->on_click = [this](tk::RadioButton&) { rdbTotalRedeClick(); };
    depMesBase->on_exit = [this](tk::Control&) { Vd_MesBase(false); };

    // Undo.
    mnuDesfazer->on_click = [this](tk::MenuItem&) { mnuDesfazerClick(); };
}
