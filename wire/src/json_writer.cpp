// Writing a data packet reply as text, without the intermediate JSON tree. The format is the
// one of json.cpp; the tests compare the two.
#include "objv/wire/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace objv::wire {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Length of the well-formed UTF-8 sequence starting at s[i] (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    // Plain char may be signed, and a byte such as 0xC2 would then compare as negative.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    // The bounds test comes first, so a sequence cut off by the end of the text fails without
    // reading past it.
    const auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return k < s.size() && byte(k) >= lo && byte(k) <= hi;
    };
    // 0xC0 and 0xC1 are left out because they could only start overlong forms. They fall through
    // to 0, as does a continuation byte on its own.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // The second byte has a narrower range after two lead bytes: 0xE0 needs at least 0xA0 to
        // avoid overlong forms, and 0xED at most 0x9F to avoid surrogates. ED A0 80 would be
        // U+D800 and fails here.
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
        return cont(i + 1, lo, hi) && cont(i + 2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // The same narrowing at the ends of the four-byte range: F4 90 80 80 would be U+110000,
        // one past the last code point.
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return cont(i + 1, lo, hi) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

// Each turn of the loop handles one run of plain bytes, one UTF-8 sequence or one escape, and
// moves `i` past it.
void append_string(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        // Plain characters go in runs: appending them one by one dominated large packets.
        std::size_t plain = i;
        while (plain < s.size()) {
            const auto p = static_cast<unsigned char>(s[plain]);
            if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\')
                break;
            ++plain;
        }
        if (plain > i) {
            out.append(s.data() + i, plain - i);
            i = plain;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            if (std::size_t n = utf8_sequence(s, i)) {
                out.append(s.substr(i, n));
                i += n;
            } else {
                // Skips one byte, not the whole broken sequence, so text after it is kept. ED A0
                // 80 gives three replacements, since none of its bytes starts a valid sequence.
                out += replacement;
                ++i;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

// A float that is a whole number of hundredths below 10^13 in magnitude (what amounts of money
// and quantities are), written at `out` as std::to_chars writes its shortest form, followed by
// ".0" when that has no point; returns the length, or 0 for any other value and for the few that
// to_chars writes with an exponent (15000000 as "1.5e+07"). Such a value is the double nearest
// to its hundredths, and two texts of hundredths differ by more than a unit of its last place,
// so its hundredths, without trailing zeros, are the only shortest text that reads back as it.
std::size_t write_hundredths(char* out, double d) {
    if (!(d > -1e13 && d < 1e13))
        return 0; // also NaN
    const double scaled = d * 100;
    const auto c = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (static_cast<double>(c) / 100 != d)
        return 0;
    const unsigned long long u = static_cast<unsigned long long>(c < 0 ? -c : c);
    const unsigned long long whole = u / 100;
    const unsigned frac = static_cast<unsigned>(u % 100);
    std::size_t n_whole = 1;
    for (unsigned long long w = whole; w >= 10; w /= 10)
        ++n_whole;
    const std::size_t n_frac = frac == 0 ? 0 : frac % 10 == 0 ? 1 : 2;
    // The exponent form is the significant digits, a point after the first when there are
    // more, and "e+NN": never shorter than 5, and to_chars takes it only when shorter.
    if (const std::size_t fixed = n_whole + (n_frac ? n_frac + 1 : 0); fixed > 5) {
        unsigned long long sig = u;
        std::size_t n_sig = n_whole + 2;
        while (sig % 10 == 0) {
            sig /= 10;
            --n_sig;
        }
        if (n_sig + (n_sig > 1 ? 1 : 0) + 4 < fixed)
            return 0;
    }
    char* p = out;
    if (std::signbit(d))
        *p++ = '-';
    unsigned long long w = whole;
    for (std::size_t i = n_whole; i-- > 0; w /= 10)
        p[i] = static_cast<char>('0' + w % 10);
    p += n_whole;
    *p++ = '.';
    if (n_frac == 0) {
        *p++ = '0';
    } else {
        *p++ = static_cast<char>('0' + frac / 10);
        if (n_frac == 2)
            *p++ = static_cast<char>('0' + frac % 10);
    }
    return static_cast<std::size_t>(p - out);
}

void append_integer(std::string& out, long long n) {
    // The longest value, -9223372036854775808, takes 20 characters.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

// Keys are written in alphabetical order, as the library's default object type dumps them. The
// type name is a fixed plain word and needs no escaping.
void append_field(std::string& out, const FieldDef& f) {
    out += "{\"name\":";
    append_string(out, f.name);
    if (f.type == FieldType::String || f.size != 0) {
        out += ",\"size\":";
        append_integer(out, f.size);
    }
    out += ",\"type\":\"";
    out += field_type_name(f.type);
    out += "\"}";
}

// The fields of a packet, comma-separated, without the brackets.
void append_fields(std::string& out, const std::vector<FieldDef>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += ',';
        append_field(out, fields[i]);
    }
}

} // namespace

namespace {

void write_rows(PacketReplyWriter& out, const DataPacket& packet) {
    for (const Row& row : packet.rows) {
        out.begin_row();
        for (const Value& v : row)
            out.value(v);
    }
}

} // namespace

std::string dump_packet_result(const nlohmann::json& id, const DataPacket& packet) {
    PacketReplyWriter out(id, packet.fields, packet.rows.size());
    write_rows(out, packet);
    return out.finish();
}

void append_packet_result(std::string& into, PacketReplyWriter::Memory memory,
                          const nlohmann::json& id, const DataPacket& packet) {
    PacketReplyWriter out(into, std::move(memory), id, packet.fields, packet.rows.size());
    write_rows(out, packet);
    out.end();
}

QuotedText::QuotedText(std::string_view s) {
    append_string(json_, s);
}

PacketFields::PacketFields(std::vector<FieldDef> fields) : fields_(std::move(fields)) {
    append_fields(text_, fields_);
}

PacketReplyWriter::PacketReplyWriter(const nlohmann::json& id, const std::vector<FieldDef>& fields,
                                     std::size_t rows_hint)
    : out_(own_) {
    begin(id, fields, rows_hint);
}

PacketReplyWriter::PacketReplyWriter(const nlohmann::json& id, const PacketFields& fields,
                                     std::size_t rows_hint)
    : out_(own_) {
    begin(id, fields, rows_hint);
}

PacketReplyWriter::PacketReplyWriter(std::string& into, Memory memory, const nlohmann::json& id,
                                     const std::vector<FieldDef>& fields, std::size_t rows_hint)
    : out_(into) {
    set_memory(std::move(memory));
    begin(id, fields, rows_hint);
}

PacketReplyWriter::PacketReplyWriter(std::string& into, Memory memory, const nlohmann::json& id,
                                     const PacketFields& fields, std::size_t rows_hint)
    : out_(into) {
    set_memory(std::move(memory));
    begin(id, fields, rows_hint);
}

void PacketReplyWriter::begin(const nlohmann::json& id, const std::vector<FieldDef>& fields,
                              std::size_t rows_hint) {
    begin_id(id, fields.size(), rows_hint);
    append_fields(out_, fields);
    out_ += "],\"rows\":[";
}

void PacketReplyWriter::begin(const nlohmann::json& id, const PacketFields& fields,
                              std::size_t rows_hint) {
    begin_id(id, fields.fields().size(), rows_hint);
    reserve_more(fields.text().size());
    out_ += fields.text();
    out_ += "],\"rows\":[";
}

void PacketReplyWriter::begin_id(const nlohmann::json& id, std::size_t fields,
                                 std::size_t rows_hint) {
    reserve_more(128 + fields * 48 + rows_hint * fields * 12);
    out_ += "{\"id\":";
    // Whole numbers as the JSON library writes them, without its serializer.
    char buf[24];
    if (id.is_number_unsigned())
        out_.append(buf, std::to_chars(buf, buf + sizeof buf, id.get<std::uint64_t>()).ptr);
    else if (id.is_number_integer())
        out_.append(buf, std::to_chars(buf, buf + sizeof buf, id.get<std::int64_t>()).ptr);
    else {
        const std::string text = dump_wire(id);
        reserve_more(text.size() + 64);
        out_ += text;
    }
    out_ += ",\"jsonrpc\":\"2.0\",\"result\":{\"fields\":[";
}

void PacketReplyWriter::set_memory(Memory memory) {
    memory_ = std::move(memory);
    if (memory_)
        memory_(out_.capacity());
}

void PacketReplyWriter::grow(std::size_t n) {
    const std::size_t wanted = std::max(out_.size() + n, 2 * out_.capacity());
    if (memory_)
        memory_(out_.capacity() + wanted);
    out_.reserve(wanted);
    if (memory_)
        memory_(out_.capacity());
}

void PacketReplyWriter::flush() {
    reserve_more(row_len_);
    out_.append(row_, row_len_);
    row_len_ = 0;
}

void PacketReplyWriter::boolean(bool b) {
    separate();
    const std::string_view t = b ? "true" : "false";
    std::memcpy(room(t.size()), t.data(), t.size());
    row_len_ += t.size();
}

void PacketReplyWriter::escaped_text(std::string_view s) {
    flush();
    // The most an escaped text takes: six bytes for each byte, and the quotes.
    reserve_more(6 * s.size() + 2);
    append_string(out_, s);
}

void PacketReplyWriter::odd_date(Date d) {
    flush();
    reserve_more(max_number);
    out_ += '"';
    out_ += format_iso_date(d);
    out_ += '"';
}

std::size_t PacketReplyWriter::number_text(char* p, double d) {
    if (!std::isfinite(d)) {
        std::memcpy(p, "null", 4);
        return 4;
    }
    if (const std::size_t n = write_hundredths(p, d))
        return n;
    const auto [end, ec] = std::to_chars(p, p + max_number - 2, d);
    std::size_t n = static_cast<std::size_t>(end - p);
    // Keep a float looking like one, as the JSON library writes it ("1500.0").
    if (std::string_view(p, n).find_first_of(".e") == std::string_view::npos) {
        p[n++] = '.';
        p[n++] = '0';
    }
    return n;
}

void PacketReplyWriter::integer(std::int64_t i) {
    separate();
    char* p = room(24);
    const auto [end, ec] = std::to_chars(p, p + 24, i);
    row_len_ += static_cast<std::size_t>(end - p);
}

void PacketReplyWriter::value(const Value& v) {
    struct Visitor {
        PacketReplyWriter& out;
        void operator()(std::monostate) const { out.null(); }
        void operator()(const std::string& s) const { out.text(s); }
        void operator()(Date d) const { out.date(d); }
        void operator()(double d) const { out.number(d); }
        void operator()(std::int64_t i) const { out.integer(i); }
        void operator()(bool b) const { out.boolean(b); }
    };
    std::visit(Visitor{*this}, v);
}

void PacketReplyWriter::end() {
    flush();
    reserve_more(4);
    out_ += rows_ ? "]]}}" : "]}}";
}

std::string PacketReplyWriter::finish() {
    end();
    return std::move(own_);
}

} // namespace objv::wire
