// Every event of the screen's controls bound to its handler, in one place, once every control
// is built: the map at the top of Cli_vnd06802.hpp lists the same, with the file of each handler.
#include "Cli_vnd06802.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

void TfrmObjtVndAutomatico::wire_handlers() {
    // Origin.
    btpFilialOrigem->OnBeforePesq = [this](host::TBtnPesquisa&) { btpFilialOrigemBeforePesq(); };
    btpFilialOrigem->OnAfterPesq = [this](host::TBtnPesquisa&) { btpFilialOrigemAfterPesq(); };
    btpLoja->OnBeforePesq = [this](host::TBtnPesquisa&) { btpLojaBeforePesq(); };
    btpLoja->OnAfterPesq = [this](host::TBtnPesquisa&) { btpLojaAfterPesq(); };
    medFilialOrigem->on_change = [this](tk::Edit&) { medFilialOrigemChange(); };
    medLojaOrigem->on_change = [this](tk::Edit&) { medLojaOrigemChange(); };
    medFilialOrigem->on_exit = [this](tk::Control&) { medFilialOrigemExit(); };
    medLojaOrigem->on_exit = [this](tk::Control&) { medLojaOrigemExit(); };
    grbOrigem->on_exit = [this](tk::Control&) { grbOrigemExit(); };

    // Destination: the shared choice's controls, this screen's handlers.
    rdbFilialTodos->on_click = [this](tk::RadioButton&) { rdbFilialTodosClick(); };
    rdbFilialLista->on_click = [this](tk::RadioButton&) { rdbFilialListaClick(); };
    rdbLojaTodos->on_click = [this](tk::RadioButton&) { rdbLojaTodosClick(); };
    rdbLojaLista->on_click = [this](tk::RadioButton&) { rdbLojaListaClick(); };
    // The list buttons open a multiple choice instead of the button's own lookup.
    btpFilialDestino->OnClick = [this](host::TBtnPesquisa&) { btpFilialDestinoClick(); };
    btpLojaDestino->OnClick = [this](host::TBtnPesquisa&) { btpLojaDestinoClick(); };
    grbFilial->on_exit = [this](tk::Control&) { grbFilialExit(); };
    grbLoja->on_exit = [this](tk::Control&) { grbLojaExit(); };

    // Periods.
    depPerOrigemInicial->on_exit = [this](tk::Control&) { depPerOrigemInicialExit(); };
    depPerOrigemFinal->on_exit = [this](tk::Control&) { depPerOrigemFinalExit(); };
    depPerDestinoInicial->on_exit = [this](tk::Control&) { depPerDestinoInicialExit(); };
    depPerDestinoFinal->on_exit = [this](tk::Control&) { depPerDestinoFinalExit(); };
    grbPerDestino->on_exit = [this](tk::Control&) { grbPerDestinoExit(); };
    // The scope line follows the destination period as it is typed (no rule runs).
    for (host::TDateEditPlus* d : {depPerDestinoInicial, depPerDestinoFinal})
        scope_watch_.push_back(d->observe([this](tk::Control&, tk::Prop p) {
            if (p == tk::Prop::Text)
                show_scope();
        }));

    // Undo.
    mnuDesfazer->on_click = [this](tk::MenuItem&) { mnuDesfazerClick(); };
}
