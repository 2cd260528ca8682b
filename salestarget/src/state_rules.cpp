// What is enabled when, by the state of the record set being edited.
#include "Cli_vnd06800.hpp"

void TfrmObjtVenda::dtsPadraoStateChange(objv::tk::DataSource&) {}
void TfrmObjtVenda::apply_branch_lock() {}
