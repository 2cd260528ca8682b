// The sheet's matrix at its largest: 1,000 stores × 31 days opened until the first paint of the
// desktop's table, and a block of 31,000 cells pasted until the table is painted again.
//
// Run (no display needed): QT_QPA_PLATFORM=offscreen build/bin/qt_sheet_bench
#include "objv/shell/qt/form_view.hpp"
#include "objv/toolkit/form.hpp"
#include "objv/toolkit/matrix.hpp"
#include "objv/toolkit/number_entry.hpp"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

namespace tk = objv::tk;
namespace qt = objv::shell::qt;

// Both benchmarks build a fresh form and matrix, fill it through load, put a FormView on it and
// force a paint with grab, since no event loop runs here. The first times that path; the second
// walks it with the clock paused, then times a paste and the repaint after it. Each then checks
// the model, so a load or paste that fell short ends the run with an error.
constexpr int kStores = 1'000;
constexpr int kDays = 31;

// Members are initialised in the order they are declared, so form has to stay above matrix, which
// refers to a control added to it.
struct SheetForm {
    tk::Form form{"frmBench", "TfrmBench"};
    tk::Matrix& matrix = form.add<tk::Matrix>("mtxPlanilha");
    SheetForm() { matrix.set_bounds({0, 0, 1200, 700}); }
};

// Filled row by row, so cell (r, c) sits at r * 31 + c. Where c + r is a multiple of 7 the cell is
// a default Cents; the others all differ, from 100,001 at (0, 1) to 130,998 at (999, 29).
std::vector<tk::Cents> month_cells() {
    std::vector<tk::Cents> cells;
    cells.reserve(static_cast<std::size_t>(kStores) * kDays);
    for (int r = 0; r < kStores; ++r)
        for (int c = 0; c < kDays; ++c)
            cells.push_back((c + r) % 7 == 0 ? tk::Cents{} : tk::Cents{100'000 + r * 31 + c});
    return cells;
}

void load(tk::Matrix& m) {
    std::vector<std::string> stores, days;
    for (int r = 0; r < kStores; ++r)
        stores.push_back("0001/" + std::to_string(r + 1) + " Loja " + std::to_string(r + 1));
    for (int c = 0; c < kDays; ++c)
        days.push_back(std::to_string(c + 1));
    m.model().load(kStores, kDays, month_cells());
    m.set_titles(std::move(stores), std::move(days));
}

// A whole month as a spreadsheet copies it: 1,000 lines of 31 amounts in Brazilian form.
std::string month_block() {
    std::string text;
    for (int r = 0; r < kStores; ++r) {
        // The decimals run from 10 to 40, so they have two digits in every column: the first line
        // starts with 2000,10 and the last ends with 2999,40.
        for (int c = 0; c < kDays; ++c)
            // 2.000,00 and up: above every loaded amount, so every cell changes.
            text += (c ? "\t" : "") + std::to_string(2'000 + r) + "," + std::to_string(10 + c);
        text += "\r\n";
    }
    return text;
}

void BM_SheetOpenToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        SheetForm f;
        load(f.matrix);
        qt::FormView view(f.form);
        view.resize(1200, 700);
        view.show();
        // grab renders the widget into a pixmap before it returns, which keeps the paint inside
        // the measured time.
        const QPixmap shot = view.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        state.PauseTiming();
        if (f.matrix.model().rows() != kStores) {
            state.SkipWithError("the sheet did not load");
            // SkipWithError does not end a range-for loop by itself.
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SheetOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SheetPaste31000CellsToPaint(benchmark::State& state) {
    // The block uses a decimal comma, so the typed form is set to Brazilian for the run; the value
    // returned here is put back after the loop, which a break still reaches.
    const tk::NumberForm before = tk::set_typed_number_form(tk::NumberForm::Brazilian);
    const std::string block = month_block();
    for (auto _ : state) {
        state.PauseTiming();
        SheetForm f;
        load(f.matrix);
        qt::FormView view(f.form);
        view.resize(1200, 700);
        view.show();
        // This untimed paint gets the first layout and drawing done, so the timed grab below shows
        // the cost of repainting after the paste.
        benchmark::DoNotOptimize(view.grab().cacheKey());
        state.ResumeTiming();
        f.matrix.user_paste(block);
        benchmark::DoNotOptimize(view.grab().cacheKey());
        state.PauseTiming();
        if (f.matrix.model().changes().size() != static_cast<std::size_t>(kStores) * kDays) {
            state.SkipWithError("the paste did not change every cell");
            break;
        }
        state.ResumeTiming();
    }
    tk::set_typed_number_form(before);
}
BENCHMARK(BM_SheetPaste31000CellsToPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    // The platform has to be chosen before QApplication is constructed, because the constructor
    // loads the platform plugin. A platform or display already set in the environment is left
    // alone.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
