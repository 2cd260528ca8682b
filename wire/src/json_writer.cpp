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
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    const auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return k < s.size() && byte(k) >= lo && byte(k) <= hi;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
        return cont(i + 1, lo, hi) && cont(i + 2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return cont(i + 1, lo, hi) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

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

void append_integer(std::string& out, long long n) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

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

} // namespace

std::string dump_packet_result(const nlohmann::json& id, const DataPacket& packet) {
    PacketReplyWriter out(id, packet.fields, packet.rows.size());
    for (const Row& row : packet.rows) {
        out.begin_row();
        for (const Value& v : row)
            out.value(v);
    }
    return out.finish();
}

PacketReplyWriter::PacketReplyWriter(const nlohmann::json& id, const std::vector<FieldDef>& fields,
                                     std::size_t rows_hint) {
    out_.reserve(128 + fields.size() * 48 + rows_hint * fields.size() * 12);
    out_ += "{\"id\":";
    out_ += dump_wire(id);
    out_ += ",\"jsonrpc\":\"2.0\",\"result\":{\"fields\":[";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out_ += ',';
        append_field(out_, fields[i]);
    }
    out_ += "],\"rows\":[";
}

char* PacketReplyWriter::room(std::size_t n) {
    if (row_len_ + n > sizeof row_)
        flush();
    return row_ + row_len_;
}

void PacketReplyWriter::flush() {
    out_.append(row_, row_len_);
    row_len_ = 0;
}

void PacketReplyWriter::begin_row() {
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

void PacketReplyWriter::separate() {
    if (!row_empty_) {
        *room(1) = ',';
        ++row_len_;
    }
    row_empty_ = false;
}

void PacketReplyWriter::null() {
    separate();
    std::memcpy(room(4), "null", 4);
    row_len_ += 4;
}

void PacketReplyWriter::boolean(bool b) {
    separate();
    const std::string_view t = b ? "true" : "false";
    std::memcpy(room(t.size()), t.data(), t.size());
    row_len_ += t.size();
}

void PacketReplyWriter::text(std::string_view s) {
    separate();
    constexpr std::size_t short_text = 128;
    const bool plain = s.size() <= short_text && std::all_of(s.begin(), s.end(), [](char ch) {
                           const auto c = static_cast<unsigned char>(ch);
                           return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
                       });
    if (!plain) {
        flush();
        append_string(out_, s);
        return;
    }
    char* p = room(s.size() + 2);
    *p++ = '"';
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '"';
    row_len_ += s.size() + 2;
}

void PacketReplyWriter::date(Date d) {
    separate();
    const int y = static_cast<int>(d.year());
    if (y < 0 || y > 9999) {
        flush();
        out_ += '"';
        out_ += format_iso_date(d);
        out_ += '"';
        return;
    }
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

void PacketReplyWriter::number(double d) {
    separate();
    if (!std::isfinite(d)) {
        std::memcpy(room(4), "null", 4);
        row_len_ += 4;
        return;
    }
    char* p = room(40);
    const auto [end, ec] = std::to_chars(p, p + 38, d);
    std::size_t n = static_cast<std::size_t>(end - p);
    // Keep a float looking like one, as the JSON library writes it ("1500.0").
    if (std::string_view(p, n).find_first_of(".e") == std::string_view::npos) {
        p[n++] = '.';
        p[n++] = '0';
    }
    row_len_ += n;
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

std::string PacketReplyWriter::finish() {
    flush();
    out_ += rows_ ? "]]}}" : "]}}";
    return std::move(out_);
}

} // namespace objv::wire
