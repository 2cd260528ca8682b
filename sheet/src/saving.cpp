// Saving the sheet: every changed cell sent as one batch, and what happens when someone else
// changed one of those cells since the sheet was loaded.
#include "Cli_vnd06805.hpp"

#include "objv/host/module_server.hpp"
#include "objv/wire/cents.hpp"

#include <fmt/format.h>

#include <map>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

constexpr int kSavingAnimation = 2;
// How the server begins a refusal of cells changed by someone else since they were read.
constexpr std::string_view kConflict = "Objetivos alterados por outro usuário";

using objv::wire::FieldType;

// The changed cells as a change set of the daily targets' fields: each old row holds the value
// the sheet read, so that the server can tell a cell someone else changed meanwhile.
objv::wire::ChangeSet change_set(const std::vector<tk::CellChange>& changes,
                                 const std::vector<std::pair<std::string, std::string>>& stores,
                                 std::chrono::year_month_day month) {
    objv::wire::ChangeSet cs;
    cs.fields = {{"CDFILIAL", FieldType::String, 4},
                 {"CDLOJA", FieldType::String, 10},
                 {"DTMETAVNDLOJ", FieldType::Date, 0},
                 {"VRMETAVNDLOJ", FieldType::Float, 0}};
    for (const auto& c : changes) {
        const auto& s = stores[static_cast<std::size_t>(c.pos.row)];
        const objv::wire::Date date{month.year() / month.month() /
                                    std::chrono::day{static_cast<unsigned>(c.pos.col + 1)}};
        auto row = [&](long long cents) {
            return objv::wire::Row{s.first, s.second, date, objv::wire::from_cents(cents)};
        };
        objv::wire::Change ch;
        ch.op = !c.loaded ? objv::wire::Change::Op::Insert
                : !c.now  ? objv::wire::Change::Op::Delete
                          : objv::wire::Change::Op::Modify;
        if (c.loaded)
            ch.old_values = row(*c.loaded);
        if (c.now)
            ch.new_values = row(*c.now);
        cs.changes.push_back(std::move(ch));
    }
    return cs;
}

} // namespace

void TfrmPlanilhaObjtVenda::build_saving() {
    sbtGravaPlanilha = &add<host::TButtonFlat>("sbtGravaPlanilha", panMenu);
    sbtGravaPlanilha->set_bounds({16, 120, 21, 21});
    sbtGravaPlanilha->set_hint("Gravar a planilha");
    sbtGravaPlanilha->set_glyph("sbtGravar");
    mnuGravaPlanilha = &add<tk::MenuItem>("mnuGravaPlanilha", mnuRotina);
    mnuGravaPlanilha->set_caption("Gravar");
    mnuGravaPlanilha->set_hint("Gravar a planilha");
    mnuGravaPlanilha->set_shortcut(tk::shortcut(tk::kCtrl, 'S'));
}

void TfrmPlanilhaObjtVenda::sbtGravaPlanilhaClick() {
    auto& m = mtxPlanilha->model();
    for (;;) {
        const auto changes = m.changes();
        if (changes.empty())
            abort_with("Nada_Gravar");
        host::RawResult r;
        {
            host::ShowAvi avi(kSavingAnimation);
            r = host::module_server().call(
                "setPlanilhaObjVenda",
                {objv::wire::Date{month_}, change_set(changes, stores_, month_)});
        }
        if (r.ok) {
            m.mark_saved();
            host::person().show_message(host::MsgKind::Information, msgPadrao->Msg("Gravada"));
            return;
        }
        if (!std::string_view(r.error).starts_with(kConflict))
            host::MensErro(r.error, true);
        const bool keep = host::person().confirm(r.error + "\n\n" + msgPadrao->Msg("Conflito"), 0);
        Loaded now = read_month();
        std::map<std::pair<std::string, std::string>, std::size_t> row_of;
        for (std::size_t i = 0; i < now.stores.size(); ++i)
            row_of[now.stores[i]] = i;
        const auto n = static_cast<std::size_t>(m.cols());
        std::vector<tk::Cents> stored(stores_.size() * n);
        for (std::size_t i = 0; i < stores_.size(); ++i)
            if (const auto it = row_of.find(stores_[i]); it != row_of.end())
                std::copy_n(now.cells.begin() + static_cast<std::ptrdiff_t>(it->second * n), n,
                            stored.begin() + static_cast<std::ptrdiff_t>(i * n));
        if (!keep) {
            m.rebase(std::move(stored), false);
            return;
        }
        // Their values become what was read; the person's changes stay and go again.
        m.rebase(std::move(stored), true);
    }
}
