// Every event of the screen's controls bound to its handler, in one place, once every control
// is built: the map at the top of Cli_vnd06807.hpp lists the same, with the file of each handler.
#include "Cli_vnd06807.hpp"

namespace tk = objv::tk;

void TfrmAprovObjtVenda::wire_handlers() {
    edtFilial->on_exit = [this](tk::Control&) { CarregaMeses(); };
    edtAno->on_exit = [this](tk::Control&) { CarregaMeses(); };
    mnuAtualizar->on_click = [this](tk::MenuItem&) { CarregaMeses(); };
    mnuReabrir->on_click = [this](tk::MenuItem&) { mnuReabrirClick(); };
}
