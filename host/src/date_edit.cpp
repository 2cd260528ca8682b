// TDateEditPlus: a date typed as digits, with the separators placed as the person types.
#include "objv/host/date_edit.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/messages.hpp"
#include "objv/toolkit/value_text.hpp"

#include <chrono>
#include <cstdio>

namespace objv::host {

namespace {

using namespace std::chrono;

bool is_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

std::string digits_of(std::string_view text) {
    std::string d;
    for (char c : text)
        if (c >= '0' && c <= '9')
            d += c;
    return d;
}

// The text shown for the digits typed so far: "dd/mm/yyyy", or "mm/yyyy" without the day.
// Without the day, eight digits are a full date whose day is dropped.
std::string layout(std::string d, bool show_dia) {
    if (show_dia) {
        std::string out = d.substr(0, 2);
        if (d.size() > 2)
            out += "/" + d.substr(2, 2);
        if (d.size() > 4)
            out += "/" + d.substr(4, 4);
        return out;
    }
    if (d.size() == 8)
        d.erase(0, 2);
    if (d.size() == 7) // a day being typed in front of the month: show it as typed so far
        return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4);
    std::string out = d.substr(0, 2);
    if (d.size() > 2)
        out += "/" + d.substr(2, 4);
    return out;
}

std::optional<int> number(std::string_view s) {
    if (s.empty() || s.size() > 4)
        return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Years the editor accepts: four digits from 1800 on. Without the day this also tells a month
// and year ("01/2026") from a full date being typed ("01/1220" on the way to "01/12/2026").
constexpr int min_year = 1800;

std::optional<wire::Date> parse(std::string_view text, bool show_dia) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        auto slash = text.find('/', start);
        parts.push_back(
            text.substr(start, slash == std::string_view::npos ? text.npos : slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    std::optional<int> d = 1, m, y;
    if (show_dia) {
        if (parts.size() != 3 || parts[0].empty() || parts[0].size() > 2)
            return std::nullopt;
        d = number(parts[0]);
        m = number(parts[1]);
        y = parts[2].size() == 4 ? number(parts[2]) : std::nullopt;
    } else {
        if (parts.size() != 2)
            return std::nullopt;
        m = number(parts[0]);
        y = parts[1].size() == 4 ? number(parts[1]) : std::nullopt;
    }
    if (!d || !m || !y || *y < min_year || parts[show_dia ? 1 : 0].size() > 2)
        return std::nullopt;
    wire::Date date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string format(wire::Date d, bool show_dia) {
    if (show_dia)
        return tk::format_date(d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u/%04d", static_cast<unsigned>(d.month()),
                  static_cast<int>(d.year()));
    return buf;
}

const std::vector<std::string>& default_weekdays() {
    static const std::vector<std::string> names = {"Domingo",      "Segunda-feira", "Terça-feira",
                                                   "Quarta-feira", "Quinta-feira",  "Sexta-feira",
                                                   "Sábado"};
    return names;
}

} // namespace

TDateEditPlus::TDateEditPlus(tk::Form* f, std::string name, tk::Control* parent)
    : tk::Edit(f, std::move(name), parent, tk::ControlKind::DateEdit) {
    // The separators come by themselves: before a digit passes, the text is laid out for it
    // ("01" becomes "01/" before the "0" of "01/0"), so that "01032026" and "01/03/2026" give
    // the same text. The digit itself is then typed by the edit, which also replaces a selected
    // text and keeps the maximum length.
    set_max_length(10);
    on_key_press = [this](tk::Edit&, char32_t& ch) {
        if (ch == 8)
            return; // the edit removes the last character
        const auto digits = digits_of(text());
        if (ch == U'/') {
            // Only where the layout puts one, and only once.
            auto next = layout(digits + "0", show_dia_);
            bool expected = text() == layout(digits, show_dia_) && next.size() > text().size() &&
                            next[text().size()] == '/';
            if (!expected)
                ch = 0;
            return;
        }
        if (!is_digit(ch)) {
            ch = 0; // nothing else belongs in a date
            return;
        }
        if (digits.size() >= 8)
            return; // complete: the maximum length refuses it, or it replaces a selection
        auto before = layout(digits + static_cast<char>(ch), show_dia_);
        before.pop_back();
        if (before != text())
            set_text(before);
    };
}

void TDateEditPlus::SetShowDia(bool v) {
    if (v == show_dia_)
        return;
    auto d = GetDate();
    show_dia_ = v;
    // Without the day the longest text is a day being typed in front: "dd/mm/yyy".
    set_max_length(v ? 10 : 9);
    if (d)
        set_text(format(*d, show_dia_));
    changed(tk::Prop::Date);
}

std::optional<wire::Date> TDateEditPlus::GetDate() const {
    return parse(text(), show_dia_);
}

std::optional<wire::Date> TDateEditPlus::GetPrimDia() const {
    auto d = GetDate();
    if (!d)
        return std::nullopt;
    return wire::Date{d->year(), d->month(), day{1}};
}

std::optional<wire::Date> TDateEditPlus::GetUltDia() const {
    auto d = GetDate();
    if (!d)
        return std::nullopt;
    return wire::Date{year_month_day_last{d->year(), month_day_last{d->month()}}};
}

bool TDateEditPlus::IsDateValid() const {
    return GetDate().has_value();
}

void TDateEditPlus::SetDate(std::optional<wire::Date> d) {
    set_text(d && d->ok() ? format(*d, show_dia_) : std::string());
}

void TDateEditPlus::CheckValidDate() {
    if (EmptyString(text()) || IsDateValid())
        return;
    if (form() && form()->active_control() != this)
        form()->set_focus(*this);
    MensErro(host_catalogue_text("Data_Inv"));
}

void TDateEditPlus::user_step(int delta) {
    if (!effectively_enabled() || read_only())
        return;
    auto d = GetDate();
    wire::Date base = d ? *d : wire::Date{floor<days>(system_clock::now())};
    if (!d) {
        SetDate(base);
        return;
    }
    if (show_dia_) {
        SetDate(wire::Date{sys_days{base} + days{delta}});
    } else {
        auto ym = year_month{base.year(), base.month()} + months{delta};
        SetDate(wire::Date{ym.year(), ym.month(), day{1}});
    }
}

std::string TDateEditPlus::weekday_name() const {
    auto d = GetDate();
    if (!d || !show_dia_)
        return {};
    const auto& names = NomeSemana.size() == 7 ? NomeSemana : default_weekdays();
    return names[weekday{sys_days{*d}}.c_encoding()];
}

void TDateEditPlus::text_changed() {
    changed(tk::Prop::Date);
}

} // namespace objv::host
