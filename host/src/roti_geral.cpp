// TfrmRotiGeral: the routine screen with a data group box and a confirm button.
#include "objv/host/base_forms.hpp"

#include "objv/host/person.hpp"

namespace objv::host {

TfrmRotiGeral::TfrmRotiGeral(std::string name, std::string class_name)
    : TfrmBase(std::move(name), std::move(class_name)) {
    grbDadosRel = &add<tk::GroupBox>("grbDadosRel");
    grbDadosRel->set_align(tk::Align::Client);
    panMenu = &add<tk::Panel>("panMenu");
    panMenu->set_align(tk::Align::Right);
    panBotoes = &add<tk::Panel>("panBotoes", panMenu);
    auto make = [this](const char* name, const char* hint, int top) {
        auto& b = add<tk::Button>(name, panBotoes);
        b.set_hint(hint);
        b.set_bounds({4, top, 23, 22});
        return &b;
    };
    sbtConfirma = make("sbtConfirma", "Confirmar", 4);
    sbtAjuda = make("sbtAjuda", "Ajuda", 30);
    sbtFechar = make("sbtFechar", "Fechar", 56);
    // The screen code sits at the top right of the data area, clear of the group captions.
    lblCodTela->set_bounds({360, 1, 64, 13});
    lblCodTela->set_anchors(tk::AnchorTop | tk::AnchorRight);

    // The buttons' commands in a menu too, so that the keyboard reaches them (Ctrl+Enter
    // confirms from any field).
    mnuPrincipal = &add<tk::Menu>("mnuPrincipal");
    mnuRotina = &add<tk::MenuItem>("mnuRotina", mnuPrincipal);
    mnuRotina->set_caption("Rotina");
    mnuConfirma = &add<tk::MenuItem>("mnuConfirma", mnuRotina);
    mnuConfirma->set_caption("Confirmar");
    mnuConfirma->set_shortcut(tk::shortcut(tk::kCtrl, '\r'));
    mnuFechar = &add<tk::MenuItem>("mnuFechar", mnuRotina);
    mnuFechar->set_caption("Fechar");
    mnuConfirma->on_click = [this](tk::MenuItem&) {
        if (sbtConfirma->effectively_enabled())
            sbtConfirmaClick();
    };
    mnuFechar->on_click = [this](tk::MenuItem&) { close(); };

    sbtConfirma->on_click = [this](tk::Button&) { sbtConfirmaClick(); };
    sbtAjuda->on_click = [this](tk::Button&) { person().show_help(help_file(), help_context()); };
    sbtFechar->on_click = [this](tk::Button&) { close(); };
}

void TfrmRotiGeral::FormCreate() {
    TfrmBase::FormCreate();
    constexpr unsigned kStretch = tk::AnchorLeft | tk::AnchorTop | tk::AnchorRight;
    std::vector<tk::Control*> open{grbDadosRel};
    while (!open.empty()) {
        tk::Control* c = open.back();
        open.pop_back();
        for (tk::Control* child : c->children()) {
            if (child->align() != tk::Align::None)
                continue;
            if (child->kind() != tk::ControlKind::GroupBox)
                continue;
            // Groups side by side inside another keep their width: only one could grow.
            int beside = 0;
            for (tk::Control* other : c->children())
                beside += other != child && other->kind() == tk::ControlKind::GroupBox &&
                          other->bounds().top == child->bounds().top;
            if (beside > 0)
                continue;
            child->set_anchors(kStretch);
            open.push_back(child);
        }
    }
}

} // namespace objv::host
