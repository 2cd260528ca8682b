/*
 * Turns fields, rows, data packets and change sets into JSON trees and back, and builds and reads
 * the JSON-RPC 2.0 messages that carry them. The readers check while they descend: the field list
 * comes first, because rows hold bare values that are matched to fields by position and converted
 * by field type. Data and requests that do not fit are refused with an exception whose message
 * names the place, while a bad reply comes back as an error inside the response. Text enters
 * through parse_json, which measures nesting before a tree exists, and leaves through dump_wire.
 */
#include "objv/wire/json.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace objv::wire {

using nlohmann::json;

namespace {

// Being [[noreturn]], it lets callers use a checked value right after the check, without an else
// branch.
[[noreturn]] void fail(const std::string& what) {
    throw WireError(what);
}

// The reference points into `j`, so it is valid no longer than `j` is. A value that is not an
// object has no members to find and would be reported as missing `name`; callers test is_object()
// first to give a better message.
const json& member(const json& j, const char* name, const char* context) {
    auto it = j.find(name);
    if (it == j.end())
        fail(std::string(context) + ": falta \"" + name + "\"");
    return *it;
}

// A missing member and a member of another kind get different messages. An empty list passes.
const json& array_member(const json& j, const char* name, const char* context) {
    const json& m = member(j, name, context);
    if (!m.is_array())
        fail(std::string(context) + ": \"" + name + "\" deve ser uma lista");
    return m;
}

std::string_view expected_text(FieldType t) {
    switch (t) {
    case FieldType::String:
        return "um texto";
    case FieldType::Date:
        return "uma data \"AAAA-MM-DD\"";
    case FieldType::Float:
        return "um número";
    case FieldType::Integer:
        return "um número inteiro";
    case FieldType::Boolean:
        return "um valor lógico (true ou false)";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can still
    // warn when a new type is left out of the switch.
    return "um valor";
}

// The message carries no place, since the value alone does not know it; row_from_json adds the row
// and the field name.
[[noreturn]] void wrong_value(FieldType t) {
    fail("esperado " + std::string(expected_text(t)));
}

// `what` names the enclosing object for the user: a data packet or a change set.
std::vector<FieldDef> fields_from_json(const json& j, const char* what) {
    // Callers rely on this check too: they go on to read "rows" or "changes" from the same `j`
    // without testing it again.
    if (!j.is_object())
        fail(std::string(what) + ": deve ser um objeto JSON");
    const json& arr = array_member(j, "fields", what);
    std::vector<FieldDef> fields;
    fields.reserve(arr.size());
    for (std::size_t i = 0; i < arr.size(); ++i) {
        const json& f = arr[i];
        // Places are counted from 1 for the user, so index 0 is reported as "campo 1".
        const std::string where = "campo " + std::to_string(i + 1);
        if (!f.is_object())
            fail(where + ": deve ser um objeto JSON");
        const json& name = member(f, "name", where.c_str());
        // The kind is tested before get_ref, which would otherwise throw the library's own
        // exception instead of a WireError.
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            fail(where + ": \"name\" deve ser um texto não vazio");
        const json& type = member(f, "type", where.c_str());
        // Stays empty both for a type that is not text and for an unknown name, so one check below
        // refuses the two.
        std::optional<FieldType> ft;
        if (type.is_string())
            ft = parse_field_type(type.get_ref<const std::string&>());
        if (!ft)
            fail(where + ": \"type\" deve ser string, date, float, integer ou boolean");
        int size = 0;
        // "size" may be left out and then counts as 0, which matches to_json leaving it out for a
        // non-text field of size 0.
        if (auto s = f.find("size"); s != f.end()) {
            // The range is tested in 64 bits before narrowing to int. 2147483648 fails the upper
            // bound; 18446744073709551615 becomes -1 as a signed number and fails the lower one. A
            // number written as 4.0 is a float to the library and is refused.
            if (!s->is_number_integer() || s->get<std::int64_t>() < 0 ||
                s->get<std::int64_t>() > std::numeric_limits<int>::max())
                fail(where + ": \"size\" deve ser um inteiro não negativo");
            size = s->get<int>();
        }
        fields.push_back({name.get<std::string>(), *ft, size});
    }
    return fields;
}

json fields_to_json(const std::vector<FieldDef>& fields) {
    json arr = json::array();
    for (const auto& f : fields)
        arr.push_back(to_json(f));
    return arr;
}

// The row carries no names: its n-th value belongs to the n-th field of the enclosing object, so
// order must be kept.
json row_to_json(const Row& row) {
    json arr = json::array();
    for (const auto& v : row)
        arr.push_back(to_json(v));
    return arr;
}

// Needs the complete field list, since each cell is converted by the type of the field at its
// position. `where` is the start of the message, such as "linha 2".
Row row_from_json(const json& j, const std::vector<FieldDef>& fields, const std::string& where) {
    if (!j.is_array())
        fail(where + ": deve ser uma lista de valores");
    // Equal counts are what keep j[i] in range in the loop below. Two values for one field give
    // "linha 1: 2 valores para 1 campos".
    if (j.size() != fields.size())
        fail(where + ": " + std::to_string(j.size()) + " valores para " +
             std::to_string(fields.size()) + " campos");
    Row row;
    row.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        try {
            row.push_back(value_from_json(j[i], fields[i].type));
        } catch (const WireError& e) {
            // Rethrows with the place in front. For the text "x" in date field A of the second
            // row, the message begins "linha 2, campo A: data inválida".
            fail(where + ", campo " + fields[i].name + ": " + e.what());
        }
    }
    return row;
}

} // namespace

// One overload per alternative of Value; append_value in json_writer.cpp has the same set, and the
// two must produce the same JSON.
json to_json(const Value& v) {
    struct Visitor {
        json operator()(std::monostate) const { return nullptr; }
        json operator()(const std::string& s) const { return s; }
        json operator()(Date d) const { return format_iso_date(d); }
        // JSON has no NaN or infinity, so they become null and read back as an empty value, not as
        // a number.
        json operator()(double d) const { return std::isfinite(d) ? json(d) : json(nullptr); }
        json operator()(std::int64_t i) const { return i; }
        json operator()(bool b) const { return b; }
    };
    return std::visit(Visitor{}, v);
}

// The field type decides the reading, because JSON alone cannot tell a date from a text or an
// integral float from an integer. Nothing is coerced from text: "1500" in quotes is refused for a
// float.
Value value_from_json(const json& j, FieldType type) {
    // Tested before the type, so null is accepted in a field of any type.
    if (j.is_null())
        return std::monostate{};
    switch (type) {
    case FieldType::String:
        if (!j.is_string())
            wrong_value(type);
        return j.get<std::string>();
    case FieldType::Date: {
        if (!j.is_string())
            wrong_value(type);
        auto d = parse_iso_date(j.get_ref<const std::string&>());
        if (!d)
            fail("data inválida \"" + j.get<std::string>() + "\" (esperado \"AAAA-MM-DD\")");
        return *d;
    }
    case FieldType::Float:
        // Integral numbers count as well: 1500 is read as 1500.0.
        if (!j.is_number())
            wrong_value(type);
        return j.get<double>();
    case FieldType::Integer:
        // The library's parser stores non-negative integers as unsigned, so they need a check
        // before the cast: 18446744073709551615 is above 9223372036854775807 and is refused.
        // Negative numbers, and integers put in the tree from signed C++ values, are already
        // signed and go to the return below.
        if (j.is_number_unsigned()) {
            if (j.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                fail("número inteiro fora do intervalo");
            return static_cast<std::int64_t>(j.get<std::uint64_t>());
        }
        // Refuses floats, even those with an integral value such as 1.0.
        if (!j.is_number_integer())
            wrong_value(type);
        return j.get<std::int64_t>();
    case FieldType::Boolean:
        if (!j.is_boolean())
            wrong_value(type);
        return j.get<bool>();
    }
    wrong_value(type);
}

// Objects are filled member by member: a braced initializer list would copy every element,
// and a packet's rows are most of a reply.
json to_json(const FieldDef& f) {
    json j = json::object();
    j["name"] = f.name;
    j["type"] = field_type_name(f.type);
    // A text field states its size even when it is 0; other types do so only when it is set.
    // append_field in json_writer.cpp repeats this condition, so change both together.
    if (f.type == FieldType::String || f.size != 0)
        j["size"] = f.size;
    return j;
}

json to_json(const DataPacket& p) {
    json rows = json::array();
    for (const auto& r : p.rows)
        rows.push_back(row_to_json(r));
    json j = json::object();
    j["fields"] = fields_to_json(p.fields);
    // Moved, so the rows built above are not copied a second time.
    j["rows"] = std::move(rows);
    return j;
}

// The fields must be read before the rows, as row_from_json takes its types and its expected count
// from p.fields.
DataPacket packet_from_json(const json& j) {
    DataPacket p;
    p.fields = fields_from_json(j, "pacote de dados");
    const json& rows = array_member(j, "rows", "pacote de dados");
    p.rows.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        p.rows.push_back(row_from_json(rows[i], p.fields, "linha " + std::to_string(i + 1)));
    return p;
}

// The operation decides which rows are sent: an insert has no old row, a delete no new one, and a
// modify has both.
json to_json(const ChangeSet& c) {
    json changes = json::array();
    for (const auto& ch : c.changes) {
        json item;
        switch (ch.op) {
        case Change::Op::Insert:
            // The library builds an object from a braced list when every element is a pair that
            // starts with a text; otherwise it would build a list.
            item = {{"op", "insert"}, {"new", row_to_json(ch.new_values)}};
            break;
        case Change::Op::Modify:
            item = {{"op", "modify"},
                    {"old", row_to_json(ch.old_values)},
                    {"new", row_to_json(ch.new_values)}};
            break;
        case Change::Op::Delete:
            item = {{"op", "delete"}, {"old", row_to_json(ch.old_values)}};
            break;
        }
        changes.push_back(std::move(item));
    }
    json j = json::object();
    j["fields"] = fields_to_json(c.fields);
    j["changes"] = std::move(changes);
    return j;
}

ChangeSet change_set_from_json(const json& j) {
    ChangeSet c;
    c.fields = fields_from_json(j, "conjunto de alterações");
    const json& arr = array_member(j, "changes", "conjunto de alterações");
    c.changes.reserve(arr.size());
    for (std::size_t i = 0; i < arr.size(); ++i) {
        const json& item = arr[i];
        const std::string where = "alteração " + std::to_string(i + 1);
        if (!item.is_object())
            fail(where + ": deve ser um objeto JSON");
        const json& op = member(item, "op", where.c_str());
        Change ch;
        // Comparing the JSON value itself needs no kind check: an "op" that is a number or a list
        // equals none of the words and reaches the last branch. Case matters.
        if (op == "insert")
            ch.op = Change::Op::Insert;
        else if (op == "modify")
            ch.op = Change::Op::Modify;
        else if (op == "delete")
            ch.op = Change::Op::Delete;
        else
            fail(where + ": \"op\" deve ser insert, modify ou delete");
        // A modify passes both conditions, so it needs both rows. A row that the operation does
        // not use is ignored if present, and its side of the change stays empty.
        if (ch.op != Change::Op::Insert)
            ch.old_values =
                row_from_json(member(item, "old", where.c_str()), c.fields, where + " (old)");
        if (ch.op != Change::Op::Delete)
            ch.new_values =
                row_from_json(member(item, "new", where.c_str()), c.fields, where + " (new)");
        c.changes.push_back(std::move(ch));
    }
    return c;
}

json make_request(int id, std::string_view method, json params) {
    json j = json::object();
    j["jsonrpc"] = "2.0";
    j["id"] = id;
    j["method"] = method;
    j["params"] = std::move(params);
    return j;
}

// Throws nothing whatever the JSON is, so an id can be recovered even from a call that
// parse_request refuses. An id that is absent, a list, an object or a boolean gives null.
json readable_id(const json& j) {
    if (!j.is_object())
        return nullptr;
    auto id = j.find("id");
    if (id == j.end() || !(id->is_number() || id->is_string()))
        return nullptr;
    return *id;
}

RpcRequest parse_request(const json& j) {
    if (!j.is_object())
        fail("Chamada inválida: deve ser um objeto JSON-RPC 2.0");
    // value() throws on anything but an object, which is why that check comes first. A missing
    // version becomes null and fails the comparison, as does the number 2.0.
    if (j.value("jsonrpc", json()) != "2.0")
        fail("Chamada inválida: \"jsonrpc\" deve ser \"2.0\"");
    RpcRequest r;
    // Presence is what counts: a call without "id" is a notification, while one with a null id is
    // an ordinary request.
    if (auto id = j.find("id"); id != j.end()) {
        if (!id->is_number() && !id->is_string() && !id->is_null())
            fail("Chamada inválida: \"id\" deve ser número ou texto");
        r.id = *id;
    } else {
        r.notification = true;
    }
    auto method = j.find("method");
    if (method == j.end() || !method->is_string())
        fail("Chamada inválida: \"method\" deve ser um texto");
    r.method = method->get<std::string>();
    if (auto params = j.find("params"); params != j.end()) {
        // Has its own exception type, so a caller can tell wrongly passed arguments from a
        // malformed call.
        if (params->is_object())
            throw InvalidParams("Chamada inválida de " + r.method +
                                ": os argumentos vão por posição, numa lista, e não por nome");
        if (!params->is_array())
            fail("Chamada de " + r.method +
                 " inválida: \"params\" deve ser uma lista de argumentos");
        r.params = *params;
    } else {
        // Absent arguments become an empty list, so r.params is a list in every request returned.
        r.params = json::array();
    }
    return r;
}

// "result" is written even when it is null; parse_response takes its presence as the sign of
// success.
json make_result(const json& id, json result) {
    json j = json::object();
    j["jsonrpc"] = "2.0";
    j["id"] = id;
    j["result"] = std::move(result);
    return j;
}

json make_error(const json& id, int code, std::string_view message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

// Reports a malformed reply through r.error, so callers have one place to look for failures,
// whether the server refused the call or its answer made no sense.
RpcResponse parse_response(const json& j) {
    RpcResponse r;
    // Keeps whatever r.id holds: the first check fails before the id is read, the later ones after
    // it.
    auto unreadable = [&](int code, std::string why) {
        r.result = nullptr;
        r.error = RpcError{code, "Resposta inválida do servidor de aplicação: " + std::move(why)};
        return r;
    };
    if (!j.is_object() || j.value("jsonrpc", json()) != "2.0")
        return unreadable(rpc_code::invalid_request, "não é JSON-RPC 2.0");
    r.id = j.value("id", json());
    auto err = j.find("error");
    auto res = j.find("result");
    // Presence is tested, not content, so a reply with a result and a null "error" is refused here
    // too.
    if (err != j.end() && res != j.end())
        return unreadable(rpc_code::invalid_request, "traz resultado e erro");
    if (err != j.end()) {
        if (!err->is_object() || !err->contains("message") || !(*err)["message"].is_string())
            return unreadable(rpc_code::invalid_request, "erro sem mensagem");
        // The message is required but the code is not: one that is missing or not an integer is
        // replaced by internal_error.
        int code = rpc_code::internal_error;
        if (auto c = err->find("code"); c != err->end() && c->is_number_integer())
            code = c->get<int>();
        r.error = RpcError{code, (*err)["message"].get<std::string>()};
        return r;
    }
    // A null result is present and therefore passes; only a missing one is an error.
    if (res == j.end())
        return unreadable(rpc_code::invalid_request, "sem resultado");
    r.result = *res;
    return r;
}

// A body that cannot be parsed yields a response too: nesting past the limit is reported as an
// invalid request, and anything else as a parse error.
RpcResponse parse_response_body(std::string_view body) {
    ParsedJson parsed = parse_json(body);
    if (parsed.status != ParsedJson::Status::Ok) {
        RpcResponse r;
        r.error =
            parsed.status == ParsedJson::Status::TooDeep
                ? RpcError{rpc_code::invalid_request,
                           "Resposta inválida do servidor de aplicação: aninhada em mais de " +
                               std::to_string(max_nesting) + " níveis"}
                : RpcError{rpc_code::parse_error,
                           "Resposta inválida do servidor de aplicação: não é JSON"};
        return r;
    }
    return parse_response(parsed.value);
}

// Counts brackets without parsing, so it uses constant stack and also works on text that is not
// JSON. "[[[1]]]" with limit 2 stops at the third bracket, when depth reaches 3; a depth equal to
// the limit is accepted.
bool nests_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The depth check must come before the parse, because copying a tree recurses once per level and a
// deep enough one would exhaust the stack.
ParsedJson parse_json(std::string_view text) {
    ParsedJson out;
    if (nests_deeper_than(text, max_nesting)) {
        out.status = ParsedJson::Status::TooDeep;
        return out;
    }
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error yields a discarded value. `out` then keeps the status it
    // was constructed with, which must not be Ok, or parse_response_body would read an empty value
    // as a reply.
    if (j.is_discarded())
        return out;
    out.status = ParsedJson::Status::Ok;
    out.value = std::move(j);
    return out;
}

// Compact, with UTF-8 left unescaped. The replace handler puts U+FFFD where a text has invalid
// UTF-8; the library's default handler would throw.
std::string dump_wire(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace objv::wire
