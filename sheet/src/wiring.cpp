// Every event of the screen's controls bound to its handler, in one place, once every control
// is built: the map at the top of Cli_vnd06805.hpp lists the same, with the file of each handler.
#include "Cli_vnd06805.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

void TfrmPlanilhaObjtVenda::wire_handlers() {
    DestinationChoice& d = *destino_;
    d.rdbFilialTodos->on_click = [this](tk::RadioButton&) { rdbFilialTodosClick(); };
    d.rdbFilialLista->on_click = [this](tk::RadioButton&) { rdbFilialListaClick(); };
    d.rdbLojaTodos->on_click = [this](tk::RadioButton&) { rdbLojaTodosClick(); };
    d.rdbLojaLista->on_click = [this](tk::RadioButton&) { rdbLojaListaClick(); };
    d.btpFilialDestino->OnClick = [this](host::TBtnPesquisa&) { btpFilialDestinoClick(); };
    d.btpLojaDestino->OnClick = [this](host::TBtnPesquisa&) { btpLojaDestinoClick(); };
    d.grbFilial->on_exit = [this](tk::Control&) { Vd_CdFilialDestino(true); };

    depMes->on_exit = [this](tk::Control&) { depMesExit(); };
    chkSemanas->on_click = [this](tk::CheckBox&) { chkSemanasClick(); };
    chkComparativos->on_click = [this](tk::CheckBox&) { chkComparativosClick(); };
    btnAjustaPerc->on_click = [this](tk::Button&) { btnAjustaPercClick(); };
    btnAjustaTotal->on_click = [this](tk::Button&) { btnAjustaTotalClick(); };
    mtxPlanilha->on_refused = [this](tk::Matrix&, const std::string& why) {
        mtxPlanilhaRefused(why);
    };

    sbtGravaPlanilha->on_click = [this](tk::Button&) { sbtGravaPlanilhaClick(); };
    mnuGravaPlanilha->on_click = [this](tk::MenuItem&) { sbtGravaPlanilhaClick(); };
}
