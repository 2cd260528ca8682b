/*
 * Converts between the value held in a record set's current row and the text, number or date a
 * caller works with. A Field stores no cell value itself: reads go through value() to the owner's
 * current_value(), and writes meet in set_value(), which hands them to the owner's write_value().
 * The set_as_ methods choose a conversion by the field's declared type, while as_float() and
 * as_date() go by the type the value holds. A failed conversion throws Error, naming the field by
 * its label, before anything is written.
 */
#include "objv/toolkit/errors.hpp"
#include "objv/toolkit/number_entry.hpp"
#include "objv/toolkit/record_set.hpp"

#include "shared_helpers.hpp"
#include "unicode.hpp"
#include "value_text.hpp"

#include <cmath>

namespace objv::tk {

// The owner is kept as a plain pointer that reads, writes and notifications all go through, so it
// must outlive the field. index_ stays -1 here and has to be set by the record set, a friend.
Field::Field(RecordSet* owner, std::string name, wire::FieldType type, int size)
    : owner_(owner), name_(std::move(name)), type_(type), size_(size) {}

void Field::set_display_label(std::string v) {
    if (assign(display_label_, v))
        owner_->notify(RecordSetEvent::FieldsChanged);
}
void Field::set_edit_mask(std::string v) {
    if (assign(edit_mask_, v))
        owner_->notify(RecordSetEvent::FieldsChanged);
}
void Field::set_display_width(int v) {
    if (assign(display_width_, v))
        owner_->notify(RecordSetEvent::FieldsChanged);
}
void Field::set_read_only(bool v) {
    if (assign(read_only_, v))
        owner_->notify(RecordSetEvent::FieldsChanged);
}
void Field::set_visible(bool v) {
    if (assign(visible_, v))
        owner_->notify(RecordSetEvent::FieldsChanged);
}
void Field::set_tag(int v) {
    if (assign(tag_, v))
        owner_->notify(RecordSetEvent::FieldsChanged);
}

const wire::Value& Field::value() const {
    return owner_->current_value(index_);
}

bool Field::is_null() const {
    return wire::is_null(value());
}

std::string Field::as_string() const {
    return format_value(value());
}

double Field::as_float() const {
    const wire::Value& v = value();
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (wire::is_null(v))
        return 0;
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    // Stored text goes through parse_number(), independent of the process's number form that
    // set_as_string() reads with.
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (auto n = parse_number(*s))
            return *n;
        throw Error("\"" + *s + "\" não é um número válido para o campo " + label() + ".");
    }
    throw Error("O campo " + label() + " contém uma data, não um número.");
}

// Null and empty text both give no date; unreadable text, a number or a Boolean throws.
std::optional<wire::Date> Field::as_date() const {
    const wire::Value& v = value();
    if (const auto* d = std::get_if<wire::Date>(&v))
        return *d;
    if (wire::is_null(v))
        return std::nullopt;
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (s->empty())
            return std::nullopt;
        if (auto d = parse_date(*s))
            return d;
        throw Error("\"" + *s + "\" não é uma data válida para o campo " + label() +
                    ". Informe a data como dd/mm/aaaa.");
    }
    throw Error("O campo " + label() + " não contém uma data.");
}

void Field::set_value(wire::Value v) {
    owner_->write_value(index_, std::move(v));
}

void Field::set_as_string(std::string_view text) {
    // Applies to String fields too, so an empty text is stored there as null.
    if (text.empty()) {
        set_value(std::monostate{});
        return;
    }
    const auto refuse = [&](const char* what, std::string_view hint = {}) {
        return Error("\"" + std::string(text) + "\" não é " + what + " para o campo " + label() +
                     "." + (hint.empty() ? "" : " ") + std::string(hint));
    };
    switch (type_) {
    case wire::FieldType::String:
        set_value(std::string(text));
        return;
    case wire::FieldType::Float: {
        // The process's form decides: "1.800" is 1800 in the Brazilian form and 1.8 in the plain
        // one. Blanks alone give neither value nor problem, so they are refused without a hint.
        const TypedNumber n = read_typed_number(text);
        if (n.value) {
            set_value(*n.value);
            return;
        }
        throw refuse("um número válido", n.problem);
    }
    case wire::FieldType::Integer:
        if (auto n = read_typed_integer(text, typed_number_form())) {
            set_value(*n);
            return;
        }
        throw refuse("um número inteiro válido", typed_number_hint());
    case wire::FieldType::Date:
        if (auto d = parse_date(text)) {
            set_value(*d);
            return;
        }
        throw refuse("uma data válida (dd/mm/aaaa)");
    case wire::FieldType::Boolean: {
        std::string lower;
        // The cast to unsigned char keeps bytes above 127 from becoming huge code points where
        // char is signed. Case is ignored but blanks are not trimmed: "TRUE" is accepted, " true"
        // is refused.
        for (char c : text)
            lower.push_back(static_cast<char>(unicode::to_lower(static_cast<unsigned char>(c))));
        if (lower == "true" || lower == "1") {
            set_value(true);
            return;
        }
        if (lower == "false" || lower == "0") {
            set_value(false);
            return;
        }
        throw refuse("um valor lógico válido");
    }
    }
}

void Field::set_as_float(double v) {
    switch (type_) {
    case wire::FieldType::Float:
        set_value(v);
        return;
    case wire::FieldType::Integer:
        // Rounds halves away from zero, so 2.5 is stored as 3 and -2.5 as -3, whereas
        // set_as_string() refuses a fraction.
        set_value(static_cast<std::int64_t>(std::llround(v)));
        return;
    case wire::FieldType::String:
        set_value(format_number(v));
        return;
    default:
        throw Error("O campo " + label() + " não aceita um número.");
    }
}

void Field::set_as_date(wire::Date d) {
    switch (type_) {
    case wire::FieldType::Date:
        set_value(d);
        return;
    case wire::FieldType::String:
        set_value(format_date(d));
        return;
    default:
        throw Error("O campo " + label() + " não aceita uma data.");
    }
}

void Field::clear() {
    set_value(std::monostate{});
}

// Judges one character without its neighbours, so "1-2" passes for an Integer field; the whole
// text is checked only on conversion.
bool Field::is_valid_char(char32_t ch) const {
    const bool digit = ch >= U'0' && ch <= U'9';
    switch (type_) {
    case wire::FieldType::Float:
        return digit || ch == U'+' || ch == U'-' || ch == U'e' || ch == U'E' || ch == U'.' ||
               ch == U',';
    case wire::FieldType::Integer:
        return digit || ch == U'+' || ch == U'-';
    case wire::FieldType::Date:
        return digit || ch == U'/' || ch == U'-';
    default:
        // String and Boolean fields refuse just the control characters below the space, such as
        // backspace (8) and Enter (13).
        return ch >= 32;
    }
}

void Field::focus_control() {
    owner_->focus_field(name_);
}

} // namespace objv::tk
