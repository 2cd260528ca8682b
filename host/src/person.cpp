// The person of this process, set once by the shell and reached by every host function.
#include "objv/host/person.hpp"

#include "objv/toolkit/errors.hpp"

#include <utility>

namespace objv::host {

namespace {
Person* current_person = nullptr;
}

std::string_view msg_kind_name(MsgKind k) {
    switch (k) {
    case MsgKind::Error:
        return "error";
    case MsgKind::Information:
        return "information";
    case MsgKind::Warning:
        return "warning";
    case MsgKind::Confirmation:
        return "confirmation";
    }
    return "error";
}

Person* set_person(Person* p) {
    return std::exchange(current_person, p);
}

Person& person() {
    if (!current_person)
        throw tk::Error("Nenhum diálogo disponível: o shell não definiu quem atende às mensagens.");
    return *current_person;
}

} // namespace objv::host
