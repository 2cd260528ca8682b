// The lookup button: before-lookup, a single choice over the data source's rows, after-lookup.
#include "objv/host/lookup_button.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/messages.hpp"
#include "objv/host/person.hpp"
#include "objv/host/sign_in.hpp"

namespace objv::host {

TBtnPesquisa::TBtnPesquisa(tk::Form* f, std::string name, tk::Control* parent)
    : tk::Button(f, std::move(name), parent) {
    // Code clicking the button (click()) runs the same lookup as the person.
    on_click = [this](tk::Button&) { Execute(); };
}

void TBtnPesquisa::user_click() {
    tk::Button::user_click();
}

void TBtnPesquisa::Execute() {
    if (OnClick) {
        OnClick(*this);
        return;
    }
    if (OnBeforePesq)
        OnBeforePesq(*this);
    auto* set = DataSource ? DataSource->record_set() : nullptr;
    // A signed-in user is offered the user's own branches only.
    if (set)
        keep_user_branches(*set);
    if (!set || !set->active() || set->is_empty())
        MensErro(EmptyError.empty() ? host_catalogue_text("Sem_Registros") : EmptyError);
    LookupRequest request{DataSource, Title, EmptyError};
    if (person().choose_row(request) && OnAfterPesq)
        OnAfterPesq(*this);
}

} // namespace objv::host
