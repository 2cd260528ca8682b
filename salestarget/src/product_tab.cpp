// Product targets tab: layout, loading and navigation.
#include "Cli_vnd06800.hpp"

void TfrmObjtVenda::build_product_tab() {}
void TfrmObjtVenda::cdsObjtVendaAfterScroll() {}
void TfrmObjtVenda::pgcPadraoEnter() {}
void TfrmObjtVenda::pgcPadraoChange() {}
void TfrmObjtVenda::cdsMETAVNDPRODLOJABeforeInsert() {}
void TfrmObjtVenda::cdsMETAVNDPRODLOJAAfterInsert() {}
void TfrmObjtVenda::cdsMETAVNDPRODLOJAAfterCancel() {}
void TfrmObjtVenda::dbgProdutoColExit() {}
void TfrmObjtVenda::dbgProdutoKeyPress(objv::tk::Grid&, char32_t&) {}
