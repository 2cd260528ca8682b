// Daily targets: the grid's columns, the new row, the day and value rules, what a row receives
// before it is posted, the check on leaving the day column and the value column's key filter.
#include "Cli_vnd06800.hpp"

#include <charconv>
#include <optional>
#include <string_view>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// The day text as a day number. The day mask leaves a blank in an unfilled position, so blanks
// around the digits do not count ("5 " and " 5" are day 5); a text that is not a whole number
// then gives none.
std::optional<int> day_number(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    int day = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), day);
    if (ec != std::errc{} || end != text.data() + text.size() || text.front() == '-')
        return std::nullopt;
    return day;
}

// Writes the text only when it differs: an existing row's day field is read-only outside an
// insert, and rewriting the same text must not fail there.
void rewrite(tk::Field& field, const std::string& text) {
    if (field.as_string() != text)
        field.set_as_string(text);
}

bool editing(const tk::RecordSet& set) {
    return set.state() == tk::DataSetState::Edit || set.state() == tk::DataSetState::Insert;
}

} // namespace

void TfrmObjtVenda::build_daily() {
    dbgPadrao->add_column("DIAVNDLOJ", cdsObjtVenda->field("DIAVNDLOJ").display_label(), 41);
    dbgPadrao->add_column("VRMETAVNDLOJ", cdsObjtVenda->field("VRMETAVNDLOJ").display_label(), 117);
}

void TfrmObjtVenda::cdsObjtVendaNewRecord() {
    SugereDia();
    cdsObjtVenda->field("DIAVNDLOJ").set_as_string(host::Ajusta(std::to_string(wdDiaSugerido), 2));
}

void TfrmObjtVenda::Vd_Dia(bool flag) {
    // An existing row never passes the day rule again.
    if (cdsObjtVenda->state() != tk::DataSetState::Insert)
        return;
    auto& dia = cdsObjtVenda->field("DIAVNDLOJ");
    const std::string text = dia.as_string();
    try {
        if (host::EmptyString(text)) {
            if (flag)
                host::MensErro(msgPadrao->Msg("DIA_VAZIO"));
            return;
        }
        // The range comes first: an out-of-range day never reaches the server.
        const auto day = day_number(text);
        if (!day || *day < static_cast<int>(static_cast<unsigned>(first_day().day())) ||
            *day > static_cast<int>(static_cast<unsigned>(last_day().day())))
            host::MensErro(msgPadrao->Msg("DIA_INV"));
        rewrite(dia, host::Ajusta(text, 2));

        host::ShowAvi avi(6);
        // Branch and store of the filter, not of the row.
        cdsConfereDia->load(
            call_server("getConfereDia", {medFilial->text(), medLoja->text(), month_date(*day)}));
        if (!cdsConfereDia->is_empty())
            host::MensErro(msgPadrao->Msg("DIA_CAD"));
    } catch (...) {
        dia.focus_control();
        throw;
    }
}

void TfrmObjtVenda::Vd_ObjtVenda(bool flag) {
    auto& value = cdsObjtVenda->field("VRMETAVNDLOJ");
    if (!flag || !host::EmptyString(value.as_string()))
        return;
    try {
        host::MensErro(msgPadrao->Msg("META_VAZIO"));
    } catch (...) {
        value.focus_control();
        throw;
    }
}

void TfrmObjtVenda::cdsObjtVendaBeforePost() {
    Vd_CdFilial(true);
    Vd_CdLoja(true);
    Vd_MesAno(true);
    Vd_Dia(true);
    Vd_ObjtVenda(true);
    // Also in the edit state: the row takes branch, store and month from the filter as it stands.
    cdsObjtVenda->field("CDFILIAL").set_as_string(medFilial->text());
    cdsObjtVenda->field("CDLOJA").set_as_string(medLoja->text());
    const auto day = day_number(cdsObjtVenda->field("DIAVNDLOJ").as_string());
    if (!day)
        host::MensErro(msgPadrao->Msg("DIA_INV"));
    cdsObjtVenda->field("DTMETAVNDLOJ").set_as_date(month_date(*day));
}

void TfrmObjtVenda::dbgPadraoColExit() {
    if (dbgPadrao->selected_field() != "DIAVNDLOJ" || !editing(*cdsObjtVenda))
        return;
    auto& dia = cdsObjtVenda->field("DIAVNDLOJ");
    rewrite(dia, host::Ajusta(dia.as_string(), 2));
    // An empty day passes here; it is refused when the row is saved.
    Vd_Dia(false);
}

void TfrmObjtVenda::dbgPadraoKeyPress(tk::Grid& grid, char32_t& key) {
    TfrmPadraoGrid::dbgPadraoKeyPress(grid, key);
    // A target value is an unsigned decimal number without exponent.
    if (grid.selected_field() == "VRMETAVNDLOJ" &&
        (key == U'+' || key == U'-' || key == U'E' || key == U'e'))
        key = 0;
}
