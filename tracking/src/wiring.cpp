// Every event of the screen's controls bound to its handler, in one place, once every control
// is built: the map at the top of Cli_vnd06804.hpp lists the same, with the file of each handler.
#include "Cli_vnd06804.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

void TfrmAcompObjtVenda::wire_handlers() {
    DestinationChoice& d = *destino_;
    d.rdbFilialTodos->on_click = [this](tk::RadioButton&) { rdbFilialTodosClick(); };
    d.rdbFilialLista->on_click = [this](tk::RadioButton&) { rdbFilialListaClick(); };
    d.rdbLojaTodos->on_click = [this](tk::RadioButton&) { rdbLojaTodosClick(); };
    d.rdbLojaLista->on_click = [this](tk::RadioButton&) { rdbLojaListaClick(); };
    d.btpFilialDestino->OnClick = [this](host::TBtnPesquisa&) { btpFilialDestinoClick(); };
    d.btpLojaDestino->OnClick = [this](host::TBtnPesquisa&) { btpLojaDestinoClick(); };
    d.grbFilial->on_exit = [this](tk::Control&) { Vd_CdFilialDestino(true); };
}
