// Product targets: search, validation and immediate saving.
#include "Cli_vnd06800.hpp"

void TfrmObjtVenda::dbgProdutoEditButtonClick() {}
void TfrmObjtVenda::Vd_CdProdutoFilial(bool) {}
void TfrmObjtVenda::Vd_ObjtVendaQtd(bool) {}
void TfrmObjtVenda::cdsMETAVNDPRODLOJABeforePost() {}
void TfrmObjtVenda::cdsMETAVNDPRODLOJAAfterPost() {}
void TfrmObjtVenda::cdsMETAVNDPRODLOJAAfterDelete() {}
