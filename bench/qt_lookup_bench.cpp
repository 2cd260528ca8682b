// The product lookup of the desktop shell over 100,000 products: opening it until the rows are
// painted, filtering it by a typed prefix until the filtered rows are painted, and both in a
// row (the person's wait). Beside it, the same rows in a QStandardItemModel behind a
// QSortFilterProxyModel with a fixed-string filter on every column, the usual Qt way.
//
// Run (no display needed): QT_QPA_PLATFORM=offscreen build/bin/qt_lookup_bench
#include "objv/host/person.hpp"
#include "objv/shell/qt/lookup_dialogs.hpp"
#include "objv/toolkit/data_source.hpp"
#include "objv/toolkit/record_set.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using objv::wire::FieldType;
namespace tk = objv::tk;
namespace qt = objv::shell::qt;

// Measures the wait at a product lookup in one GUI thread, ending each timed step when the table's
// viewport has handled a paint event. One static product set feeds the cases, and a PaintWatch on
// the viewport turns the queued repaint into a blocking wait. A wait() that follows an earlier one
// needs arm() before the change it is to observe. The typed-prefix case also compares the rows
// left with a plain count. main() creates the QApplication before any widget and builds the data
// before the benchmarks start.
constexpr int kProducts = 100'000;
const QString kPrefix = QStringLiteral("0421"); // codes 042100..042199 and a few more

// Product codes "000001".."100000" (tree code the same), names of a kind and a brand.
objv::wire::DataPacket products() {
    // The kind changes with every product and the brand with every eighth, so names repeat after
    // 48 products: product 1 is "Feijão Bom Dia", product 8 "Arroz Da Casa". No name holds a
    // digit, so the typed prefix can match only in the code columns.
    static const std::array<const char*, 8> kinds = {"Arroz",      "Feijão",   "Macarrão", "Café",
                                                     "Detergente", "Sabonete", "Suco",     "Xampu"};
    static const std::array<const char*, 6> brands = {"Bom Dia",   "Da Casa", "Estrela",
                                                      "Primavera", "Aurora",  "Solar"};
    objv::wire::DataPacket p;
    p.fields = {{"CDARVPROD", FieldType::String, 10},
                {"CDPRODUTO", FieldType::String, 10},
                {"NMPRODUTO", FieldType::String, 50}};
    p.rows.reserve(kProducts);
    char code[16];
    for (int i = 1; i <= kProducts; ++i) {
        std::snprintf(code, sizeof code, "%06d", i);
        p.rows.push_back({std::string(code), std::string(code),
                          std::string(kinds[static_cast<std::size_t>(i) % kinds.size()]) + " " +
                              brands[static_cast<std::size_t>(i / 8) % brands.size()]});
    }
    return p;
}

// The source is given the address of the set, so the object must stay where it was built. The set
// is declared first and therefore outlives the source. Field names, types and sizes repeat those
// of the packet from products().
struct ProductSet {
    tk::RecordSet set{"cdsProduto"};
    tk::DataSource source{"dtsPRODUTO"};
    ProductSet() {
        set.add_field("CDARVPROD", FieldType::String, 10).set_display_label("Nível");
        set.add_field("CDPRODUTO", FieldType::String, 10).set_display_label("Produto");
        set.add_field("NMPRODUTO", FieldType::String, 50).set_display_label("Descrição");
        set.load(products());
        source.set_record_set(&set);
    }
};

// The first call builds the set; later calls return the same object.
ProductSet& product_set() {
    static ProductSet s;
    return s;
}

// The rows that hold the typed text, counted plainly.
int expected_rows() {
    // For "0421" the count is 120: 100 codes 042100..042199, ten codes 004210..004219, and ten
    // that end in it, 000421, 010421 up to 090421. The static keeps the result, so the rows are
    // walked once.
    static const int n = [] {
        int count = 0;
        const std::string needle = kPrefix.toStdString();
        for (const auto& row : product_set().set.to_packet().rows)
            for (const auto& cell : row)
                if (std::get<std::string>(cell).find(needle) != std::string::npos) {
                    ++count;
                    // A product has the same code in two columns; leaving at the first hit counts
                    // its row once.
                    break;
                }
        return count;
    }();
    return n;
}

// Waits until the view's rows have been painted once more.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* viewport) : viewport_(viewport) {
        viewport->installEventFilter(this);
    }
    // painted_ stays true after a paint, so without this call the next wait() would return at once
    // and measure nothing.
    void arm() { painted_ = false; }
    // Asks for a repaint, then runs the event loop in slices of up to 5 ms until the filter has
    // seen a paint event. After 5 seconds it gives up with a message and returns normally, so the
    // benchmark goes on.
    void wait() {
        viewport_->update();
        QElapsedTimer t;
        t.start();
        while (!painted_ && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!painted_)
            std::fprintf(stderr, "the rows were never painted\n");
    }

protected:
    // Runs before the viewport gets the event. Returning false passes the event on, so the rows
    // are really painted within the same processEvents call that ends the wait.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == viewport_ && e->type() == QEvent::Paint)
            painted_ = true;
        return false;
    }

private:
    QWidget* viewport_;
    bool painted_ = false;
};

void type_prefix(qt::LookupDialog& dialog, PaintWatch& watch) {
    // Key by key, as typed: each key filters, and the rows left are painted.
    QString typed;
    for (QChar ch : kPrefix) {
        typed += ch;
        // Armed before the filter changes, so that a paint during set_filter() counts too. The
        // four rounds filter by "0", "04", "042" and "0421".
        watch.arm();
        dialog.set_filter(typed);
        watch.wait();
    }
}

void BM_LookupOpenToFirstPaint(benchmark::State& state) {
    auto& p = product_set();
    const objv::host::LookupRequest request{&p.source, "Produto", ""};
    for (auto _ : state) {
        // The dialog lives inside the loop body, so its destruction is part of the measured time
        // as well.
        qt::LookupDialog dialog(request);
        PaintWatch watch(dialog.table()->viewport());
        dialog.show();
        watch.wait();
        benchmark::DoNotOptimize(dialog.shown_rows());
    }
}
BENCHMARK(BM_LookupOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LookupTypedPrefixToPaint(benchmark::State& state) {
    auto& p = product_set();
    const objv::host::LookupRequest request{&p.source, "Produto", ""};
    int left = 0;
    for (auto _ : state) {
        // Opening the dialog and its first paint stay outside the clock; only the four keys and
        // their paints are timed.
        state.PauseTiming();
        auto dialog = std::make_unique<qt::LookupDialog>(request);
        PaintWatch watch(dialog->table()->viewport());
        dialog->show();
        watch.wait();
        state.ResumeTiming();
        type_prefix(*dialog, watch);
        state.PauseTiming();
        left = dialog->shown_rows();
        // Destroyed here, while the clock is stopped, instead of at the end of the timed body.
        dialog.reset();
        state.ResumeTiming();
    }
    // Checks the last iteration's row count, so a filter that is fast but wrong shows up as an
    // error.
    if (left != expected_rows())
        state.SkipWithError("the filter left other rows than those holding the text");
}
BENCHMARK(BM_LookupTypedPrefixToPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// The person's whole wait: the dialog opens, four keys are typed, the 100 rows left show.
void BM_LookupOpenAndPrefixToPaint(benchmark::State& state) {
    auto& p = product_set();
    const objv::host::LookupRequest request{&p.source, "Produto", ""};
    for (auto _ : state) {
        qt::LookupDialog dialog(request);
        PaintWatch watch(dialog.table()->viewport());
        dialog.show();
        watch.wait();
        type_prefix(dialog, watch);
        benchmark::DoNotOptimize(dialog.shown_rows());
    }
}
BENCHMARK(BM_LookupOpenAndPrefixToPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// The usual way: one QStandardItem per cell, the proxy's fixed-string filter on every column.
void BM_StandardModelOpenAndPrefixToPaint(benchmark::State& state) {
    auto& p = product_set();
    for (auto _ : state) {
        QDialog dialog;
        auto* col = new QVBoxLayout(&dialog);
        auto* filter = new QLineEdit(&dialog);
        auto* table = new QTableView(&dialog);
        col->addWidget(filter);
        col->addWidget(table);
        // Model, proxy and widgets are children of the dialog and are deleted with it; the items
        // belong to the model. Filling the 300,000 items is part of the measured opening.
        auto* model = new QStandardItemModel(0, 3, &dialog);
        const auto packet = p.set.to_packet();
        for (const auto& row : packet.rows) {
            QList<QStandardItem*> items;
            for (const auto& cell : row)
                items.push_back(
                    new QStandardItem(QString::fromStdString(std::get<std::string>(cell))));
            model->appendRow(items);
        }
        auto* proxy = new QSortFilterProxyModel(&dialog);
        proxy->setSourceModel(model);
        // Column -1 makes the proxy test every column.
        proxy->setFilterKeyColumn(-1);
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        table->setModel(proxy);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        PaintWatch watch(table->viewport());
        dialog.resize(520, 380);
        dialog.show();
        watch.wait();
        QString typed;
        for (QChar ch : kPrefix) {
            typed += ch;
            // Same arm, filter and wait order as type_prefix(), so both ways are timed to the same
            // point.
            watch.arm();
            proxy->setFilterFixedString(typed);
            watch.wait();
        }
        benchmark::DoNotOptimize(proxy->rowCount());
    }
}
BENCHMARK(BM_StandardModelOpenAndPrefixToPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication constructor, which picks the platform plugin. With neither a
    // display nor an explicit choice, the offscreen one is used.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QApplication and Initialize have removed the options they know from argv; anything left is
    // an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    product_set(); // built once, outside every measurement
    // Printing the count also computes it here, before the first measurement.
    std::fprintf(stderr, "%d products, %d hold \"%s\"\n", kProducts, expected_rows(),
                 kPrefix.toUtf8().constData());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
