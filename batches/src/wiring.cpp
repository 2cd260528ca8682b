// Every event of the screen's controls bound to its handler, in one place, once every control
// is built: the map at the top of Cli_vnd06806.hpp lists the same, with the file of each handler.
#include "Cli_vnd06806.hpp"

namespace tk = objv::tk;

void TfrmLoteObjtVenda::wire_handlers() {
    mnuAtualizar->on_click = [this](tk::MenuItem&) { mnuAtualizarClick(); };
}
