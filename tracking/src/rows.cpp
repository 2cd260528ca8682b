// The rows of the chosen stores as the server measures them, each with its colour band, and the
// totals of each branch and of the chain measured from the stores' sums by the same rules.
#include "Cli_vnd06804.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/module_server.hpp"
#include "objv/wire/attainment.hpp"
#include "objv/wire/number_text.hpp"

#include <initializer_list>
#include <map>
#include <optional>
#include <tuple>

namespace tk = objv::tk;
namespace host = objv::host;
namespace wire = objv::wire;
using objv::wire::FieldType;

namespace {

constexpr int kLoadingAnimation = 1;

// The figure columns, shared by the stores' list and the totals', with their titles and widths.
constexpr std::tuple<const char*, const char*, int> kFigures[] = {
    {"VRMETAMES", "Objetivo do mês", 95},
    {"VRMETAATE", "Objetivo até o dia", 95},
    {"VRREALATE", "Realizado até o dia", 95},
    {"PCATINGIDO", "Atingido", 65},
    {"VRPROJECAO", "Projeção", 95},
    {"PCPROJECAO", "Projeção atingida", 65},
    {"VRNECESSARIO", "Necessário por dia", 95},
    {"DSFAIXA", "Faixa", 110},
};

// Reads a cell as a number whether it arrived as a double or as an integer; a cell of another
// kind, such as an empty one, gives no value. The index is not checked, so it must lie inside the
// row.
std::optional<double> number_at(const wire::Row& r, std::size_t i) {
    if (const auto* d = std::get_if<double>(&r[i]))
        return *d;
    if (const auto* n = std::get_if<std::int64_t>(&r[i]))
        return static_cast<double>(*n);
    return std::nullopt;
}

// A missing figure stays an empty value, so that the list can tell it from a real zero.
wire::Value amount(std::optional<double> v) {
    return v ? wire::Value(wire::brazilian_number(*v)) : wire::Value();
}
// Takes a fraction, not a percentage: 0.955 is multiplied to 95.5 before it is formatted.
wire::Value per_cent(std::optional<double> fraction) {
    return fraction ? wire::Value(wire::brazilian_number(*fraction * 100.0) + " %") : wire::Value();
}

std::string band_text(std::optional<double> attainment) {
    // The band is judged on the unrounded fraction, not on the text that per_cent() shows beside
    // it.
    switch (wire::attainment_band(attainment)) {
    case wire::AttainmentBand::Below90:
        return "Abaixo de 90 %";
    case wire::AttainmentBand::Below100:
        return "De 90 % a 100 %";
    case wire::AttainmentBand::From100:
        return "A partir de 100 %";
    // Without an attainment there is no band, and the cell gets an empty text.
    case wire::AttainmentBand::None:
        break;
    }
    return "";
}

// A branch's or the chain's sums of its stores' figures.
struct Sums {
    wire::MonthTotals totals;
    std::optional<double> needed_per_day; // the stores' needs added: each day they all must sell
};
// Adds one server row, read by position: 3 to 5 are the month's target, the target to date and the
// actual to date, 9 the need per day. A missing amount counts as zero, but the need stays unset
// until some store has one: needs of 100, none and 50 give 150, while none at all leaves the
// total's cell blank.
void add_store(Sums& s, const wire::Row& r) {
    s.totals.month_target += number_at(r, 3).value_or(0);
    s.totals.target_to_date += number_at(r, 4).value_or(0);
    s.totals.actual_to_date += number_at(r, 5).value_or(0);
    if (const auto need = number_at(r, 9))
        s.needed_per_day = s.needed_per_day.value_or(0) + *need;
}

// The total's row: what measure_totals() makes of the sums, with the needs added, since the
// stores' open days differ and cannot be summed into the chain's.
wire::Row total_row(const std::string& title, const Sums& s) {
    // The ratios come from the sums, not from averaging the stores' percentages. Stores with 50
    // sold of 100 and 300 of 300 enter as 350 and 400, so a large store weighs more than a small
    // one.
    const wire::Attainment a = wire::measure_totals(s.totals);
    // The title and then the figures in the order of kFigures; total_defs in sbtConfirmaClick()
    // has the same order, and the two must change together.
    return {title,
            amount(a.month_target),
            amount(a.target_to_date),
            amount(a.actual_to_date),
            per_cent(a.attainment),
            amount(a.projection),
            per_cent(a.projected_attainment),
            amount(s.needed_per_day),
            band_text(a.attainment)};
}

// The fields are text because the cells hold formatted figures. Names, type and size must agree
// with figure_defs(), which describes the packets loaded into these sets.
void add_figure_fields(tk::RecordSet& set) {
    for (const auto& [field, title, width] : kFigures)
        set.add_field(field, FieldType::String, 30).set_display_label(title);
}

std::vector<wire::FieldDef> figure_defs() {
    std::vector<wire::FieldDef> defs;
    for (const auto& [field, title, width] : kFigures)
        defs.push_back({field, FieldType::String, 30});
    return defs;
}

// Makes a display-only list: the columns in `first` identify the row, and the shared figures
// follow them.
tk::Grid& add_list(TfrmAcompObjtVenda& f, const char* name, tk::Control* parent, tk::Bounds b,
                   tk::DataSource* source,
                   std::initializer_list<std::tuple<const char*, const char*, int>> first) {
    auto& g = f.add<tk::Grid>(name, parent);
    g.set_bounds(b);
    g.options().editing = false;
    g.options().row_select = true;
    g.options().confirm_delete = false;
    g.set_data_source(source);
    for (const auto& [field, title, width] : first)
        g.add_column(field, title, width).read_only = true;
    for (const auto& [field, title, width] : kFigures)
        g.add_column(field, title, width).read_only = true;
    return g;
}

} // namespace

void TfrmAcompObjtVenda::build_rows() {
    // Record set, data source and grid are made in this order, as each is handed the one before.
    cdsAcomp = &add_record_set("cdsAcomp");
    cdsAcomp->add_field("CDFILIAL", FieldType::String, 4).set_display_label("Filial");
    cdsAcomp->add_field("CDLOJA", FieldType::String, 10).set_display_label("Loja");
    cdsAcomp->add_field("NMLOJA", FieldType::String, 60).set_display_label("Nome");
    add_figure_fields(*cdsAcomp);
    dtsAcomp = &add_data_source("dtsAcomp", cdsAcomp);
    dbgAcomp =
        &add_list(*this, "dbgAcomp", grbDadosRel, {8, 114, 862, 300}, dtsAcomp,
                  {{"CDFILIAL", "Filial", 45}, {"CDLOJA", "Loja", 45}, {"NMLOJA", "Nome", 140}});
    dbgAcomp->set_tab_order(2);
    // Anchored on all four sides, this list takes up the extra height when the screen grows.
    dbgAcomp->set_anchors(tk::AnchorLeft | tk::AnchorTop | tk::AnchorRight | tk::AnchorBottom);

    cdsTotais = &add_record_set("cdsTotais");
    cdsTotais->add_field("DSTOTAL", FieldType::String, 30).set_display_label("Total");
    add_figure_fields(*cdsTotais);
    dtsTotais = &add_data_source("dtsTotais", cdsTotais);
    dbgTotais = &add_list(*this, "dbgTotais", grbDadosRel, {8, 420, 862, 105}, dtsTotais,
                          {{"DSTOTAL", "Total", 230}});
    dbgTotais->set_tab_order(3);
    // Without a top anchor the totals keep their height and follow the bottom edge, leaving the 6
    // pixels between the lists (114 + 300 = 414, next top 420) as they were.
    dbgTotais->set_anchors(tk::AnchorLeft | tk::AnchorRight | tk::AnchorBottom);
}

void TfrmAcompObjtVenda::sbtConfirmaClick() {
    // A failed check ends the operation here, before the server is asked and with the lists still
    // showing the previous reading.
    Vd_CdFilialDestino(true);
    Vd_CdLojaDestino(true);
    Vd_Periodo();
    const auto dest = destino_->args();
    wire::DataPacket read;
    {
        // The animation lasts only as long as this block, so it is gone before an error message
        // can appear; `read` is declared outside to outlive it.
        host::ShowAvi avi(kLoadingAnimation);
        read = host::checked_call(host::module_server(), "getAcompObjVenda",
                                  {dest.branch_list, dest.all_branches, dest.store_list,
                                   dest.all_stores, *depMes->GetPrimDia(), *depAteDia->GetDate()});
    }
    if (read.rows.empty())
        abort_with("Sem_Lojas");

    std::vector<wire::FieldDef> store_defs{{"CDFILIAL", FieldType::String, 4},
                                           {"CDLOJA", FieldType::String, 10},
                                           {"NMLOJA", FieldType::String, 60}};
    std::vector<wire::FieldDef> total_defs{{"DSTOTAL", FieldType::String, 30}};
    // With the eight shared figures the stores' packet has 11 columns and the totals' 9; the rows
    // built below must have as many values, in the same order.
    for (auto& d : figure_defs()) {
        store_defs.push_back(d);
        total_defs.push_back(d);
    }
    wire::DataPacket stores{store_defs, {}}, totals{total_defs, {}};
    // The map keeps the branches in text order, which is the order of their total rows.
    std::map<std::string, Sums> branches;
    Sums chain;
    // The server's order, worst attainment first, is the list's.
    for (const wire::Row& r : read.rows) {
        const auto attainment = number_at(r, 6);
        // Server positions 3 to 9 match the first seven entries of kFigures; the band is the
        // eighth and is worked out here from the attainment.
        stores.rows.push_back({r[0], r[1], r[2], amount(number_at(r, 3)), amount(number_at(r, 4)),
                               amount(number_at(r, 5)), per_cent(attainment),
                               amount(number_at(r, 7)), per_cent(number_at(r, 8)),
                               amount(number_at(r, 9)), band_text(attainment)});
        // The first store of a branch creates its empty sums. The branch code must arrive as text,
        // or std::get throws before either list is touched.
        add_store(branches[std::get<std::string>(r[0])], r);
        add_store(chain, r);
    }
    for (const auto& [branch, sums] : branches)
        totals.rows.push_back(total_row("Filial " + branch, sums));
    // The chain is summed from the stores directly and comes last: three branches give four rows.
    totals.rows.push_back(total_row("Rede", chain));
    // Both packets are complete before the first load, so an error while building them leaves the
    // old lists whole.
    cdsAcomp->load(stores);
    cdsTotais->load(totals);
    // Puts the cursor on the store with the worst attainment.
    cdsAcomp->first();
}
