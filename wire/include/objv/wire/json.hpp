// The one JSON encoding of data packets, change sets and JSON-RPC 2.0 calls.
//
// The client connection, the record set and the application server all go through these
// functions, so the two ends of the wire cannot drift apart. The format is described in
// docs/wire.md. Nothing here knows HTTP: callers move the texts themselves.
//
// Decoding errors are reported with WireError, whose message is a text for the user (in
// Portuguese, like every message the screens show) that says where the JSON went wrong.
#pragma once

#include "objv/wire/packet.hpp"

#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace objv::wire {

// The HTTP path of the sales-target server ("/" + server name).
inline constexpr std::string_view rpc_path = "/Vnd06800.rdmObjtVenda";
inline constexpr std::string_view json_content_type = "application/json";

// JSON-RPC 2.0 error codes used on this wire.
namespace rpc_code {
inline constexpr int parse_error = -32700;      // the body is not JSON
inline constexpr int invalid_request = -32600;  // JSON, but not a JSON-RPC 2.0 request
inline constexpr int method_not_found = -32601; // no method of that name
inline constexpr int invalid_params = -32602;   // wrong count or type of arguments
inline constexpr int internal_error = -32603;   // the server failed; nothing was written
inline constexpr int refused = -32000;          // a business rule refused the call
} // namespace rpc_code

// A JSON text that does not hold what the wire format says.
class WireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request whose params are not positional: JSON-RPC's "invalid params".
class InvalidParams : public WireError {
public:
    using WireError::WireError;
};

// --- reading JSON text ---------------------------------------------------------------------

// The deepest nesting of arrays and objects either end accepts. Nothing on this wire nests
// deeper than four; the limit keeps the recursive copies and writers of the JSON library far
// from the end of the stack.
inline constexpr int max_nesting = 64;

// Whether `text` nests arrays and objects deeper than `limit`. One pass that neither recurses
// nor allocates; strings are skipped and the text need not be valid JSON.
bool nests_deeper_than(std::string_view text, int limit = max_nesting);

struct ParsedJson {
    enum class Status { Ok, NotJson, TooDeep };
    Status status = Status::NotJson;
    nlohmann::json value; // null unless Ok
};

// Refuses a text nested past max_nesting before parsing it.
ParsedJson parse_json(std::string_view text);

// --- values -------------------------------------------------------------------------------

// null, string, "YYYY-MM-DD", number or Boolean. A non-finite float becomes null.
nlohmann::json to_json(const Value& v);
// Reads a cell of a field of that type; null is null for every type. Float fields accept any
// JSON number, integer fields only integral ones. Throws WireError naming what was expected.
Value value_from_json(const nlohmann::json& j, FieldType type);

// --- data packets and change sets ---------------------------------------------------------

// {"fields":[{"name":..,"type":..,"size":..}],"rows":[[...],...]}
nlohmann::json to_json(const FieldDef& f);
nlohmann::json to_json(const DataPacket& p);
// Checks the whole shape: every row has one cell per field and each cell fits its field's type.
DataPacket packet_from_json(const nlohmann::json& j);

// {"fields":[...],"changes":[{"op":"insert","new":[..]},{"op":"modify","old":[..],"new":[..]},
//  {"op":"delete","old":[..]}]}
nlohmann::json to_json(const ChangeSet& c);
ChangeSet change_set_from_json(const nlohmann::json& j);

// --- JSON-RPC 2.0 --------------------------------------------------------------------------

// {"jsonrpc":"2.0","id":id,"method":method,"params":params}; params is normally an array of
// positional arguments.
nlohmann::json make_request(int id, std::string_view method, nlohmann::json params);

struct RpcRequest {
    nlohmann::json id; // number, string or null, echoed in the response
    std::string method;
    nlohmann::json params;     // always an array (absent params become [])
    bool notification = false; // no "id" member: nothing is answered
};

// Server side. Throws WireError when the JSON is not a JSON-RPC 2.0 request, and
// InvalidParams when its params are by name (an object) instead of a list.
RpcRequest parse_request(const nlohmann::json& j);
// The same request read straight from the text of a single call, without the JSON tree of the
// whole body: for the common call only (one request object with "jsonrpc", an integer, text or
// null "id", "method" and a "params" list, each once; texts of printable ASCII without escapes;
// no other members). Any other text, right or wrong, gives nullopt and goes the general way
// (parse_json, then parse_request), which then reads it as before.
std::optional<RpcRequest> read_plain_request(std::string_view body);
// The id of a request as far as it can be read: null when `j` has none of a valid type.
nlohmann::json readable_id(const nlohmann::json& j);

// {"jsonrpc":"2.0","id":id,"result":result}
nlohmann::json make_result(const nlohmann::json& id, nlohmann::json result);
// {"jsonrpc":"2.0","id":id,"error":{"code":code,"message":message}}
nlohmann::json make_error(const nlohmann::json& id, int code, std::string_view message);

struct RpcError {
    int code = rpc_code::internal_error;
    std::string message; // for the user
};

// Client side: either a result or an error, never both.
struct RpcResponse {
    nlohmann::json id;
    nlohmann::json result; // meaningful when ok()
    std::optional<RpcError> error;

    bool ok() const { return !error.has_value(); }
};

// Never throws: a reply that is not JSON-RPC 2.0 (or nests past max_nesting) becomes an error
// with code parse_error or invalid_request and a message that says the server's answer was
// unreadable.
RpcResponse parse_response(const nlohmann::json& j);
RpcResponse parse_response_body(std::string_view body);

// The text of make_result(id, to_json(packet)), written straight from the packet. Replies are
// mostly packets, and building the JSON tree first costs more than the rest of a call. Texts
// are escaped as JSON requires and invalid UTF-8 is replaced, as in dump_wire.
std::string dump_packet_result(const nlohmann::json& id, const DataPacket& packet);

// The "fields" part of a packet reply, written once for a method that always answers with the
// same fields.
class PacketFields {
public:
    explicit PacketFields(std::vector<FieldDef> fields);
    const std::vector<FieldDef>& fields() const { return fields_; }
    std::string_view text() const { return text_; }

private:
    std::vector<FieldDef> fields_;
    std::string text_;
};

// A text quoted and escaped for JSON once, for a cell that many rows repeat.
class QuotedText {
public:
    explicit QuotedText(std::string_view s);
    std::string_view json() const { return json_; }

private:
    std::string json_;
};

// The same text written row by row while the rows are read, without holding them: a reply of a
// few dozen rows is then one string and no values. Each row is begin_row() and then one value
// per field, in the fields' order; finish() closes the reply and hands it over. The pieces of a
// row are written in the header: a call into the library for each comma and quote cost as much
// as the piece.
//
// A reply may also be written onto the end of a text the caller owns (the replies of a batch so
// far), which end() then closes: the replies of a batch are one text, never copied into it. The
// text's storage can be watched (set_memory): a caller that budgets reply memory learns of every
// growth before it happens and may stop the reply by throwing.
class PacketReplyWriter {
public:
    // Called with the bytes the text's storage is about to take while it grows (the old and the
    // new storage together, both live during the move), then with what it takes after; it may
    // throw from the first call, and the text is then left as it was.
    using Memory = std::function<void(std::size_t bytes)>;

    PacketReplyWriter(const nlohmann::json& id, const std::vector<FieldDef>& fields,
                      std::size_t rows_hint = 0);
    PacketReplyWriter(const nlohmann::json& id, const PacketFields& fields,
                      std::size_t rows_hint = 0);
    // Onto the end of `into`, which must outlive the writer, watched by `memory` from the start.
    PacketReplyWriter(std::string& into, Memory memory, const nlohmann::json& id,
                      const std::vector<FieldDef>& fields, std::size_t rows_hint = 0);
    PacketReplyWriter(std::string& into, Memory memory, const nlohmann::json& id,
                      const PacketFields& fields, std::size_t rows_hint = 0);
    PacketReplyWriter(const PacketReplyWriter&) = delete;
    PacketReplyWriter& operator=(const PacketReplyWriter&) = delete;

    void begin_row() {
        char* p = room(3);
        if (rows_++) {
            std::memcpy(p, "],[", 3);
            row_len_ += 3;
        } else {
            *p = '[';
            row_len_ += 1;
        }
        row_empty_ = true;
    }
    void null() {
        separate();
        std::memcpy(room(4), "null", 4);
        row_len_ += 4;
    }
    void text(std::string_view s) {
        separate();
        if (s.size() > short_text || !plain(s))
            return escaped_text(s);
        char* p = room(s.size() + 2);
        *p++ = '"';
        copy_short(p, s.data(), s.size());
        p[s.size()] = '"';
        row_len_ += s.size() + 2;
    }
    void text(const QuotedText& q) {
        separate();
        const std::string_view j = q.json();
        if (j.size() > short_text + 2) {
            flush();
            reserve_more(j.size());
            out_ += j;
            return;
        }
        copy_short(room(j.size()), j.data(), j.size());
        row_len_ += j.size();
    }
    void date(Date d) {
        separate();
        const int y = static_cast<int>(d.year());
        if (y < 0 || y > 9999)
            return odd_date(d);
        const unsigned m = static_cast<unsigned>(d.month()), day = static_cast<unsigned>(d.day());
        char* p = room(12);
        const char text[12] = {'"',
                               static_cast<char>('0' + y / 1000),
                               static_cast<char>('0' + y / 100 % 10),
                               static_cast<char>('0' + y / 10 % 10),
                               static_cast<char>('0' + y % 10),
                               '-',
                               static_cast<char>('0' + m / 10),
                               static_cast<char>('0' + m % 10),
                               '-',
                               static_cast<char>('0' + day / 10),
                               static_cast<char>('0' + day % 10),
                               '"'};
        std::memcpy(p, text, sizeof text);
        row_len_ += sizeof text;
    }
    void number(double d) {
        separate();
        row_len_ += number_text(room(max_number), d);
    }
    void integer(std::int64_t i);
    void value(const Value& v);
    // Closes the reply and hands its text over (for a writer of its own text).
    std::string finish();
    // Closes the reply (for a writer onto a caller's text).
    void end();

    // Watches the storage from here on, starting with what it holds now.
    void set_memory(Memory memory);
    // The bytes of the text's storage.
    std::size_t capacity() const { return out_.capacity(); }

private:
    // Texts up to this long, of printable ASCII without quotes or backslashes, go in as they are.
    static constexpr std::size_t short_text = 128;
    static constexpr std::size_t max_number = 40;

    static bool plain(std::string_view s) {
        for (char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                return false;
        }
        return true;
    }
    // Copies up to short_text bytes with fixed-size moves: the codes of a row are a few bytes
    // each, and a call to memcpy cost more than the copy.
    static void copy_short(char* to, const char* from, std::size_t n) {
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8)
                std::memcpy(to + i, from + i, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
        }
    }
    void separate() {
        if (!row_empty_) {
            *room(1) = ',';
            ++row_len_;
        }
        row_empty_ = false;
    }
    // `n` (at most the buffer's size) free bytes at the end of the row buffer.
    char* room(std::size_t n) {
        if (row_len_ + n > sizeof row_) [[unlikely]]
            flush();
        return row_ + row_len_;
    }
    void flush();
    // Room for `n` more bytes at the end of `out_`, the storage growing as a string's does.
    void reserve_more(std::size_t n) {
        if (out_.capacity() - out_.size() < n) [[unlikely]]
            grow(n);
    }
    void grow(std::size_t n);
    void begin(const nlohmann::json& id, const std::vector<FieldDef>& fields,
               std::size_t rows_hint);
    void begin(const nlohmann::json& id, const PacketFields& fields, std::size_t rows_hint);
    void begin_id(const nlohmann::json& id, std::size_t fields, std::size_t rows_hint);
    void escaped_text(std::string_view s);
    void odd_date(Date d);
    // Writes a finite number as JSON does (null otherwise) at `p`; returns the length.
    static std::size_t number_text(char* p, double d);
    void boolean(bool b);

    std::string own_;
    std::string& out_; // own_, or the caller's text
    Memory memory_;
    // Short pieces gather here and go to `out_` in one append: appending each comma, quote and
    // number to the string was a call into the library every time.
    char row_[512];
    std::size_t row_len_ = 0;
    std::size_t rows_ = 0;
    bool row_empty_ = true;
};

// The text of dump_packet_result written onto the end of `into`, watched by `memory`.
void append_packet_result(std::string& into, PacketReplyWriter::Memory memory,
                          const nlohmann::json& id, const DataPacket& packet);

// Serialises for the wire. Invalid UTF-8 in a text is replaced rather than thrown, so a bad
// byte in stored data cannot take a reply down.
std::string dump_wire(const nlohmann::json& j);

} // namespace objv::wire
