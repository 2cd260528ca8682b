// Reading the common JSON-RPC call straight from its text. The general way (the JSON library's
// tree, then parse_request) cost more than the rest of a small read's work; this reader builds
// only the id and the arguments. It never decides that a text is wrong: whatever it does not
// take goes the general way, which gives the same request or the error it always gave.
#include "objv/wire/json.hpp"

#include <charconv>

namespace objv::wire {

namespace {

// Deeper arguments than this go the general way; a change set nests five deep.
constexpr int deepest = 16;

class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    void skip_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    bool at_end() {
        skip_space();
        return p_ == end_;
    }
    bool take(char c) {
        skip_space();
        if (p_ == end_ || *p_ != c)
            return false;
        ++p_;
        return true;
    }
    bool peek(char c) {
        skip_space();
        return p_ != end_ && *p_ == c;
    }

    // A string of printable ASCII without escapes, which reads the same in every reader.
    bool string(std::string_view& out) {
        if (!take('"'))
            return false;
        const char* start = p_;
        for (; p_ != end_; ++p_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return true;
            }
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return false;
        }
        return false;
    }

    // A JSON number, typed as the JSON library types it: a whole number as unsigned when it is
    // not negative and as signed when it is; with a fraction or exponent, a double.
    bool number(nlohmann::json& out) {
        skip_space();
        const char* start = p_;
        if (p_ != end_ && *p_ == '-')
            ++p_;
        if (p_ == end_ || *p_ < '0' || *p_ > '9')
            return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (!digits())
                return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (!digits())
                return false;
        }
        // A digit, letter or sign right after the number makes the text no JSON.
        if (p_ != end_ && *p_ != ',' && *p_ != ']' && *p_ != '}' && *p_ != ' ' && *p_ != '\n' &&
            *p_ != '\r' && *p_ != '\t')
            return false;
        if (whole) {
            // Up to 18 digits fit either type; longer ones the JSON library may read as a
            // double, so they go the general way.
            if (p_ - start > (*start == '-' ? 19 : 18))
                return false;
            std::int64_t n = 0;
            if (std::from_chars(start, p_, n).ptr != p_)
                return false;
            out = *start == '-' ? nlohmann::json(n) : nlohmann::json(static_cast<std::uint64_t>(n));
            return true;
        }
        // from_chars rounds correctly, as strtod does; out of range goes the general way.
        double d = 0;
        const auto [ptr, ec] = std::from_chars(start, p_, d);
        if (ec != std::errc() || ptr != p_)
            return false;
        out = d;
        return true;
    }

    bool word(std::string_view w) {
        skip_space();
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
            return false;
        p_ += w.size();
        return true;
    }

    bool value(nlohmann::json& out, int depth) {
        if (depth > deepest)
            return false;
        skip_space();
        if (p_ == end_)
            return false;
        switch (*p_) {
        case '"': {
            std::string_view s;
            if (!string(s))
                return false;
            out = std::string(s);
            return true;
        }
        case '[':
            return array(out, depth + 1);
        case '{':
            return object(out, depth + 1);
        case 't':
            out = true;
            return word("true");
        case 'f':
            out = false;
            return word("false");
        case 'n':
            out = nullptr;
            return word("null");
        default:
            return number(out);
        }
    }

    bool array(nlohmann::json& out, int depth) {
        if (!take('['))
            return false;
        out = nlohmann::json::array();
        if (take(']'))
            return true;
        auto& items = out.get_ref<nlohmann::json::array_t&>();
        items.reserve(4); // most calls have up to four arguments
        do {
            if (!value(items.emplace_back(), depth))
                return false;
        } while (take(','));
        return take(']');
    }

    bool object(nlohmann::json& out, int depth) {
        if (!take('{'))
            return false;
        out = nlohmann::json::object();
        if (take('}'))
            return true;
        auto& members = out.get_ref<nlohmann::json::object_t&>();
        do {
            std::string_view key;
            nlohmann::json item;
            if (!string(key) || !take(':') || !value(item, depth))
                return false;
            // The JSON library keeps the last of repeated names: left to it.
            if (!members.emplace(std::string(key), std::move(item)).second)
                return false;
        } while (take(','));
        return take('}');
    }

private:
    bool digits() {
        const char* start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        return p_ != start;
    }

    const char* p_;
    const char* end_;
};

} // namespace

std::optional<RpcRequest> read_plain_request(std::string_view body) {
    Reader in(body);
    if (!in.take('{'))
        return std::nullopt;
    RpcRequest r;
    bool version = false, id = false, method = false, params = false;
    do {
        std::string_view key;
        if (!in.string(key) || !in.take(':'))
            return std::nullopt;
        if (key == "jsonrpc" && !version) {
            std::string_view v;
            if (!in.string(v) || v != "2.0")
                return std::nullopt;
            version = true;
        } else if (key == "id" && !id) {
            std::string_view s;
            if (in.peek('"')) {
                if (!in.string(s))
                    return std::nullopt;
                r.id = std::string(s);
            } else if (!in.word("null")) {
                if (!in.number(r.id) || !r.id.is_number_integer())
                    return std::nullopt;
            }
            id = true;
        } else if (key == "method" && !method) {
            std::string_view m;
            if (!in.string(m))
                return std::nullopt;
            r.method = std::string(m);
            method = true;
        } else if (key == "params" && !params) {
            if (!in.peek('[') || !in.array(r.params, 2))
                return std::nullopt;
            params = true;
        } else {
            return std::nullopt;
        }
    } while (in.take(','));
    if (!in.take('}') || !in.at_end() || !version || !id || !method || !params)
        return std::nullopt;
    return r;
}

} // namespace objv::wire
