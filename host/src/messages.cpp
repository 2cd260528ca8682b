// The keyed message table of a screen, and the host's own texts.
#include "objv/host/messages.hpp"

#include "objv/host/person.hpp"

#include <algorithm>
#include <map>

namespace objv::host {

namespace {

bool same_key_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal takes only the start of b and would read
    // past a shorter one. Only A to Z are folded, so the bytes of accented letters must match
    // exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

MsgKind kind_of(DialogType t) {
    switch (t) {
    case DialogType::Warning:
        return MsgKind::Warning;
    case DialogType::Error:
        return MsgKind::Error;
    case DialogType::Information:
        return MsgKind::Information;
    case DialogType::Confirmation:
        return MsgKind::Confirmation;
    }
    return MsgKind::Information;
}

} // namespace

std::string host_catalogue_text(const std::string& key) {
    // Texts the host itself shows, and keys screens ask for without declaring them.
    static const std::map<std::string, std::string> catalogue = {
        {"Filial_Inf", "Filial deve ser informada."},
        {"Nivel_inv", "Produto não pertence ao último nível."},
        {"Excl", "Confirma exclusão?"},
        {"Data_Inv", "Data inválida."},
        {"Sem_Registros", "Não há registros para pesquisar."},
    };
    auto it = catalogue.find(key);
    // An empty result means the key is unknown, which is how Msg knows to fall back on the key
    // itself.
    return it == catalogue.end() ? std::string() : it->second;
}

std::string TMessages::Msg(const std::string& key) const {
    // An exact key wins; keys are otherwise matched without regard to case, as the table's
    // authors spell them loosely ("Loja" and "LOJA").
    const std::string* loose = nullptr;
    // Each entry reads "key|text"; one without a bar is a key whose text is empty. The scan goes
    // on after a loose match, since an exact key may still follow, but the first loose match is
    // the one kept.
    for (const auto& entry : Messages) {
        auto bar = entry.find('|');
        std::string_view k = std::string_view(entry).substr(0, bar);
        std::string_view text =
            bar == std::string::npos ? std::string_view() : std::string_view(entry).substr(bar + 1);
        if (k == key)
            return std::string(text);
        if (!loose && same_key_ignoring_case(k, key))
            loose = &entry;
    }
    // For "LOJA|Nome" the bar is at 4 and the text starts at 5. Without a bar, min picks size - 1,
    // so substr starts at the very end and gives an empty text instead of throwing.
    if (loose)
        return loose->substr(std::min(loose->find('|'), loose->size() - 1) + 1);
    auto own = host_catalogue_text(key);
    return own.empty() ? key : own;
}

DialogButton TMessages::ShowMsg(const std::string& key, DialogType type,
                                const std::vector<DialogButton>& buttons, int help_context) const {
    auto text = Msg(key);
    auto has = [&](DialogButton b) {
        return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
    };
    // Only a confirmation offering both Yes and No becomes a question. Other combinations are
    // merely shown and return Ok, whatever buttons were passed, and the help context goes unused.
    if (type == DialogType::Confirmation && has(DialogButton::Yes) && has(DialogButton::No))
        return person().confirm(text, help_context) ? DialogButton::Yes : DialogButton::No;
    person().show_message(kind_of(type), text);
    return DialogButton::Ok;
}

} // namespace objv::host
