// Host functions that talk to the person: errors, lookups, lists and the wait animation.
#include "objv/host/functions.hpp"

#include "objv/host/messages.hpp"
#include "objv/host/person.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/toolkit/errors.hpp"

namespace objv::host {

namespace {
// Not owned here: the pointer is only stored and handed back, and stays null until
// SetApplicationMainForm is called.
tk::Form* main_form = nullptr;
bool wait_visible = false;
} // namespace

// Ends by throwing tk::Abort, so nothing after a call runs. TBtnPesquisa::Execute relies on that:
// with no rows it never gets as far as the choice.
void MensErro(const std::string& text, bool) {
    person().show_message(MsgKind::Error, text);
    throw tk::Abort();
}

tk::Form* ApplicationMainForm() {
    return main_form;
}
void SetApplicationMainForm(tk::Form* f) {
    main_form = f;
}

void ActiveShowAvi(tk::Form*, int kind) {
    // Set on every call, even when an animation is already up, so two shows in a row are undone by
    // a single DeactiveShowAvi.
    wait_visible = true;
    person().wait_shown(kind);
}

void DeactiveShowAvi() {
    // One animation at a time, as on the desktop: hiding it twice hides nothing more.
    if (!wait_visible)
        return;
    wait_visible = false;
    person().wait_hidden();
}

bool Pesquisar(tk::DataSource& source, const std::string& caption, bool, bool) {
    auto bar = caption.find('|');
    LookupRequest request;
    request.source = &source;
    // The caption may carry two texts: "Clientes|Nenhum cliente" gives the title "Clientes" and
    // the empty message "Nenhum cliente". With no bar, find gives npos and substr takes the whole
    // caption as the title.
    request.title = caption.substr(0, bar);
    if (bar != std::string::npos)
        request.empty_message = caption.substr(bar + 1);
    auto* set = source.record_set();
    // A signed-in user is offered the user's own branches only.
    if (set)
        keep_user_branches(*set);
    // Tested after the branch filter, so a set that the filter leaves without rows gets the
    // message and not an empty list.
    if (!set || !set->active() || set->is_empty()) {
        person().show_message(MsgKind::Information, request.empty_message.empty()
                                                        ? host_catalogue_text("Sem_Registros")
                                                        : request.empty_message);
        return false;
    }
    return person().choose_row(request);
}

bool PesquisaLista(tk::DataSource& source, const std::string& key_field, const std::string& title,
                   std::string& list, bool) {
    if (auto* set = source.record_set())
        keep_user_branches(*set);
    ChoiceRequest request;
    request.source = &source;
    request.key_field = key_field;
    request.title = title;
    // The list is both input and result: its keys start out selected, and it is replaced only once
    // the person has confirmed.
    request.preselected = split_list(list);
    auto chosen = person().choose_rows(request);
    if (!chosen)
        return false;
    std::string joined;
    for (const auto& key : *chosen) {
        if (!joined.empty())
            joined += ';';
        joined += key;
    }
    // Confirming with nothing selected stores an empty list and returns true; giving up returns
    // false earlier and leaves the caller's list as it was.
    list = std::move(joined);
    return true;
}

} // namespace objv::host
