// Every event of the screen's controls bound to its handler, in one place, once every control
// is built: the map at the top of Cli_vnd06801.hpp lists the same, with the file of each handler.
#include "Cli_vnd06801.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

void TfrmRelObjtVenda::wire_handlers() {
    netObjVenda->BeforeConnect = [this](host::TNetConnection& c) { netObjVendaBeforeConnect(c); };

    // Branch and store.
    btpFilial->OnBeforePesq = [this](host::TBtnPesquisa&) { btpFilialBeforePesq(); };
    btpFilial->OnAfterPesq = [this](host::TBtnPesquisa&) { btpFilialAfterPesq(); };
    btpLoja->OnBeforePesq = [this](host::TBtnPesquisa&) { btpLojaBeforePesq(); };
    btpLoja->OnAfterPesq = [this](host::TBtnPesquisa&) { btpLojaAfterPesq(); };
    medFilial->on_change = [this](tk::Edit&) { medFilialChange(); };
    medLoja->on_change = [this](tk::Edit&) { medLojaChange(); };
    medFilial->on_exit = [this](tk::Control&) { medFilialExit(); };
    medLoja->on_exit = [this](tk::Control&) { medLojaExit(); };
    rdbLojaUma->on_click = [this](tk::RadioButton&) { rdbLojaUmaClick(); };
    rdbLojaTodas->on_click = [this](tk::RadioButton&) { rdbLojaTodasClick(); };
}
