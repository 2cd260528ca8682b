/*
 * Checks a call's positional arguments and converts them to C++ values. The constructor settles
 * the argument count, then each reader takes one by its zero-based index, tests its JSON type
 * first and its limits after, and leaves through fail() on the first mismatch. The readers do not
 * check the index themselves, so an optional argument needs has() before it is read. The free
 * functions at the end hold the date and text limits.
 */
#include "methods/args.hpp"

#include "methods/errors.hpp"

#include "objv/wire/json.hpp"

#include <fmt/format.h>

namespace objv::server {

Args::Args(std::string_view method, const nlohmann::json& params,
           std::initializer_list<const char*> names)
    : Args(method, params, names, 0) {}

// Keeps a reference to the parameters and a view of the method name, so both must outlive this
// object. `optional` must not exceed the number of names, because the subtraction below is
// unsigned.
Args::Args(std::string_view method, const nlohmann::json& params,
           std::initializer_list<const char*> names, std::size_t optional)
    : method_(method), params_(params), names_(names) {
    // Three names with one optional give most 3 and least 2, worded "2 a 3" in the message.
    const std::size_t most = names_.size(), least = most - optional;
    if (params_.size() < least || params_.size() > most) {
        std::string list;
        for (const char* n : names_)
            list += (list.empty() ? "" : ", ") + std::string(n);
        const std::string expected =
            optional == 0 ? std::to_string(most) : fmt::format("{} a {}", least, most);
        throw InvalidCall(
            fmt::format("Chamada inválida de {}: esperados {} argumentos ({}), recebidos {}.",
                        method_, expected, list, params_.size()));
    }
}

// The index is zero-based in code and one-based in the message: i = 0 reads "argumento 1".
void Args::fail(std::size_t i, const std::string& why) const {
    throw InvalidCall(fmt::format("Chamada inválida de {}: argumento {} ({}): {}.", method_, i + 1,
                                  names_[i], why));
}

std::string Args::text(std::size_t i, std::size_t max_chars) const {
    const nlohmann::json& j = params_[i];
    if (!j.is_string())
        fail(i, "esperado um texto");
    const std::string& s = j.get_ref<const std::string&>();
    // The limit counts characters, not bytes, so accented letters do not use up a column's size
    // twice.
    if (max_chars != 0 && utf8_length(s) > max_chars)
        fail(i, fmt::format("texto com mais de {} caracteres", max_chars));
    if (has_control_character(s))
        fail(i, "texto com caractere de controle");
    return s;
}

wire::Date Args::date(std::size_t i) const {
    const nlohmann::json& j = params_[i];
    if (!j.is_string())
        fail(i, "esperada uma data \"AAAA-MM-DD\"");
    auto d = wire::parse_iso_date(j.get_ref<const std::string&>());
    if (!d)
        fail(i, "data inválida (esperado \"AAAA-MM-DD\")");
    if (!in_date_range(*d))
        fail(i, date_range_message());
    return *d;
}

bool Args::boolean(std::size_t i) const {
    const nlohmann::json& j = params_[i];
    if (!j.is_boolean())
        fail(i, "esperado um valor lógico (true ou false)");
    return j.get<bool>();
}

double Args::number(std::size_t i) const {
    const nlohmann::json& j = params_[i];
    if (!j.is_number())
        fail(i, "esperado um número");
    return j.get<double>();
}

// 5 passes but 5.0 is refused, since the JSON library holds it as a floating-point number.
long long Args::integer(std::size_t i) const {
    const nlohmann::json& j = params_[i];
    if (!j.is_number_integer())
        fail(i, "esperado um número inteiro");
    return j.get<long long>();
}

wire::ChangeSet Args::change_set(std::size_t i) const {
    wire::ChangeSet set;
    try {
        // A decoding error is rethrown through fail(), so the caller gets an InvalidCall naming
        // the method and argument.
        set = wire::change_set_from_json(params_[i]);
    } catch (const wire::WireError& e) {
        fail(i, e.what());
    }
    // Old and new rows are both checked, as old dates also reach the database, in the WHERE of an
    // update or delete. Bounding by both sizes copes with an empty row.
    for (const wire::Change& change : set.changes)
        for (const wire::Row* row : {&change.old_values, &change.new_values})
            for (std::size_t f = 0; f < row->size() && f < set.fields.size(); ++f)
                if (const auto* d = std::get_if<wire::Date>(&(*row)[f]); d && !in_date_range(*d))
                    fail(i, fmt::format("{}: {}", set.fields[f].name, date_range_message()));
    return set;
}

bool in_date_range(wire::Date d) {
    const int y = static_cast<int>(d.year());
    return y >= first_date_year && y <= last_date_year;
}

std::string date_range_message() {
    return fmt::format("data fora dos anos aceitos ({} a {})", first_date_year, last_date_year);
}

// "ção" is five bytes but counts as 3.
std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80; // count every byte that is not a continuation byte
    return n;
}

bool has_control_character(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        // U+0080-U+009F are C2 80 - C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(s[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

} // namespace objv::server
