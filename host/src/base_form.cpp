// What both base forms share: the screen code label, the message table and the bindings of the
// create, activate and close handlers.
#include "objv/host/base_forms.hpp"

namespace objv::host {

TfrmBase::TfrmBase(std::string name, std::string class_name)
    : tk::Form(std::move(name), std::move(class_name)) {
    lblCodTela = &add<tk::Label>("lblCodTela");
    msgPadrao = &add<TMessages>("msgPadrao");
    set_window_kind(tk::WindowKind::MdiChild);
    on_close = [this](tk::Form&) { FormClose(); };
    on_activate = [this](tk::Form&) { FormActivate(); };
}

void TfrmBase::FormClose() {
    tk::app().release(*this);
}

} // namespace objv::host
