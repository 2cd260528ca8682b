// Loading a 100,000-row, 7-column packet into a record set and walking it first..eof reading
// every field, beside copying the same values into a std::vector of rows and walking that.
// The record set's goal is at most three times the vector's time.
#include "objv/toolkit/record_set.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace objv;
using namespace std::chrono;

constexpr int kRows = 100'000;

const wire::DataPacket& packet() {
    static const wire::DataPacket p = [] {
        wire::DataPacket out;
        out.fields = {{"CDFILIAL", wire::FieldType::String, 4},
                      {"CDLOJA", wire::FieldType::String, 10},
                      {"DTMETAVNDLOJ", wire::FieldType::Date, 0},
                      {"CDPRODUTO", wire::FieldType::String, 10},
                      {"QTOBJPRODVENDA", wire::FieldType::Float, 0},
                      {"VRMETAVNDLOJ", wire::FieldType::Float, 0},
                      {"NMPRODUTO", wire::FieldType::String, 50}};
        out.rows.reserve(kRows);
        const sys_days start = sys_days{2026y / January / 1d};
        for (int i = 0; i < kRows; ++i) {
            out.rows.push_back({std::string("0001"), "LOJA" + std::to_string(i % 40),
                                wire::Date{start + days{i % 365}}, std::to_string(1'000'000 + i),
                                static_cast<double>(i % 97), 1500.5 + i,
                                "PRODUTO DE TESTE NUMERO " + std::to_string(i)});
        }
        return out;
    }();
    return p;
}

// What reading a value costs in both walks: look at it enough that it cannot be skipped.
struct Reader {
    double sum = 0;
    void operator()(const wire::Value& v) {
        if (const auto* s = std::get_if<std::string>(&v))
            sum += static_cast<double>(s->size());
        else if (const auto* d = std::get_if<double>(&v))
            sum += *d;
        else if (const auto* day = std::get_if<wire::Date>(&v))
            sum += static_cast<unsigned>(day->day());
    }
};

void BM_RecordSetLoadAndWalk(benchmark::State& state) {
    const auto& p = packet();
    for (auto _ : state) {
        tk::RecordSet rs("cdsMETAVNDPRODLOJA");
        for (const auto& def : p.fields)
            rs.add_field(def.name, def.type, def.size);
        rs.load(p);
        std::vector<const tk::Field*> fields;
        for (const auto& f : rs.fields())
            fields.push_back(f.get());
        Reader read;
        for (rs.first(); !rs.eof(); rs.next())
            for (const tk::Field* f : fields)
                read(f->value());
        benchmark::DoNotOptimize(read.sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordSetLoadAndWalk)->Unit(benchmark::kMillisecond);

void BM_VectorCopyAndWalk(benchmark::State& state) {
    const auto& p = packet();
    for (auto _ : state) {
        std::vector<wire::Row> rows;
        rows.reserve(p.rows.size());
        for (const auto& r : p.rows)
            rows.push_back(r);
        Reader read;
        for (const auto& r : rows)
            for (const auto& v : r)
                read(v);
        benchmark::DoNotOptimize(read.sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_VectorCopyAndWalk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
