// TMessages: a screen's keyed message table.
#pragma once

#include "objv/toolkit/control.hpp"

#include <string>
#include <vector>

namespace objv::host {

enum class DialogType { Warning, Error, Information, Confirmation };
enum class DialogButton { Yes, No, Ok, Cancel };

class TMessages : public tk::Component {
public:
    TMessages(tk::Form* f, std::string name, tk::Control* parent)
        : tk::Component(f, std::move(name), parent) {}

    // Entries "KEY|text", as the screen declares them.
    std::vector<std::string> Messages;

    // The text under the key. For a key the table lacks: the host's own catalogue text for that
    // key when it has one (host_catalogue_text), else the key itself.
    std::string Msg(const std::string& key) const;
    // Shows the text under the key in a modal dialog and returns the button pressed. A
    // confirmation with Yes and No asks the person; other types show the text and return Ok.
    DialogButton ShowMsg(const std::string& key, DialogType type,
                         const std::vector<DialogButton>& buttons, int help_context) const;
};

// The host's own catalogue of texts by key ("Filial_Inf" → "Filial deve ser informada.",
// "Nivel_inv" → "Produto não pertence ao último nível."); empty when it has none.
std::string host_catalogue_text(const std::string& key);

} // namespace objv::host
