// Export of daily and product targets to CSV and XLSX files.
#include "objv/server/target_files.hpp"

#include "columns.hpp"
#include "destination.hpp"
#include "paged_rows.hpp"
#include "schema.hpp"
#include "storage.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <stdexcept>

namespace objv::server {

namespace {

// The starting date of the paging keys, earlier than any real target, so that the first page
// leaves nothing out.
const wire::Date before_any_day{std::chrono::year(1), std::chrono::January, std::chrono::day(1)};

// The SELECT of one kind's rows of the request, without order (the pages add it).
std::string select_where(Dialect d, const Destination& dest, const char* columns,
                         const char* table) {
    // With no restriction on branch or store the join is dropped and the table is read by period
    // alone.
    if (dest.all_branches && dest.all_stores)
        return fmt::format("SELECT {} FROM {} M WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2", columns,
                           table);
    // DEST also has CDFILIAL and CDLOJA, which is why the column lists carry the M prefix. BETWEEN
    // takes in both end days.
    return fmt::format("{}SELECT {} FROM DEST D JOIN {} M"
                       " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                       " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
                       destination_cte(d, dest), columns, table);
}

// Reads the rows of one request, one pass for each kind, and hands them to a callback, so the file
// writers know nothing of the database. daily and products differ only in columns, keys and row
// shape; run does the work for both and keeps the running total for the progress reports.
class Exporter {
public:
    Exporter(const std::string& db_url, const ExportRequest& request)
        : request_(request), storage_(db_url, 1) {
        // Equal dates pass: they ask for a single day.
        if (request.last < request.first)
            throw std::invalid_argument("O final do período não pode ser anterior ao início.");
        // Catches dates such as 31 February, which the comparison above lets through.
        if (!request.first.ok() || !request.last.ok())
            throw std::invalid_argument("Período com data inexistente.");
        if (!request.daily && !request.products)
            throw std::invalid_argument("Escolha ao menos um tipo de objetivo para exportar.");
        // An empty list of branches or stores means all of them, and the flags record that.
        dest_ = {request.branches, request.branches.empty(), request.stores,
                 request.stores.empty()};
        // Checked in the constructor, so a database with the wrong schema fails before
        // export_targets creates a file.
        storage_.with_connection([](Connection& c) { require_schema(c); });
    }

    template <typename Fn> std::uint64_t daily(Fn&& row) {
        static const std::vector<wire::FieldDef> fields{field::branch, field::store, field::date,
                                                        field::value};
        // The callback reads the columns by position, so this list, the fields and the indexes
        // into r must change together. The starts match the keys one for one.
        return run("M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ", "METAVNDLOJA",
                   "M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ",
                   {std::string(), std::string(), before_any_day}, fields, [&](const wire::Row& r) {
                       row(std::get<std::string>(r[0]), std::get<std::string>(r[1]),
                           std::get<wire::Date>(r[2]), number(r[3]));
                   });
    }

    template <typename Fn> std::uint64_t products(Fn&& row) {
        static const std::vector<wire::FieldDef> fields{field::branch, field::store, field::date,
                                                        field::product, field::quantity};
        // The product is a key as well, because a store can have many products on one day. Without
        // it, a page ending in the middle of such a day could not tell where the next one begins.
        return run("M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.CDPRODUTO, M.QTOBJPRODVENDA",
                   "METAVNDPRODLOJA", "M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.CDPRODUTO",
                   {std::string(), std::string(), before_any_day, std::string()}, fields,
                   [&](const wire::Row& r) {
                       row(std::get<std::string>(r[0]), std::get<std::string>(r[1]),
                           std::get<wire::Date>(r[2]), std::get<std::string>(r[3]), number(r[4]));
                   });
    }

private:
    // A target without a value (null) is exported as 0, the value the screens show for it.
    static double number(const wire::Value& v) {
        return std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0;
    }

    // The rows go to fn as they are read and are not gathered here, so memory does not grow with
    // the export. An exception from fn ends the pass and reaches the caller, with done_ unchanged.
    std::uint64_t run(const char* columns, const char* table, const char* keys,
                      const std::vector<wire::Value>& starts,
                      const std::vector<wire::FieldDef>& fields,
                      const std::function<void(const wire::Row&)>& fn) {
        std::uint64_t n = 0;
        storage_.with_connection([&](Connection& c) {
            Params p;
            bind_destination(p, dest_);
            p.date("D1", request_.first).date("D2", request_.last);
            for_each_row_paged(c, select_where(c.dialect(), dest_, columns, table), keys, starts, p,
                               fields, [&](const wire::Row& r) {
                                   fn(r);
                                   // Reports every 10,000 rows, counting the earlier kinds: after
                                   // 25,000 daily rows, the first report of the products is
                                   // 35,000. A remainder below 10,000 goes unreported.
                                   if (++n % 10000 == 0 && request_.progress)
                                       request_.progress(done_ + n);
                               });
        });
        done_ += n;
        return n;
    }

    // Held by reference, so the request must outlive the Exporter.
    const ExportRequest& request_;
    std::uint64_t done_ = 0; // rows of the kinds already exported
    Storage storage_;
    Destination dest_;
};

// The CSV rows of the one kind the request asks for.
ExportSummary write_csv(Exporter& ex, const ExportRequest& request, sheets::ByteSink sink) {
    // Relies on require_one_kind having run: with both kinds set, only the daily rows would be
    // written. A request with neither was already refused by the Exporter's constructor.
    ExportSummary summary;
    if (request.daily) {
        sheets::CsvWriter w(sheets::TargetKind::Daily, std::move(sink));
        summary.daily_rows = ex.daily([&](const std::string& b, const std::string& s, wire::Date d,
                                          double v) { w.daily(b, s, d, v); });
        w.finish();
    } else {
        sheets::CsvWriter w(sheets::TargetKind::Product, std::move(sink));
        summary.product_rows =
            ex.products([&](const std::string& b, const std::string& s, wire::Date d,
                            const std::string& p, double q) { w.product(b, s, d, p, q); });
        w.finish();
    }
    return summary;
}

// Refuses only both kinds at once; neither passes here and is left to the Exporter.
void require_one_kind(const ExportRequest& request) {
    if (request.daily && request.products)
        throw std::invalid_argument(
            "Um arquivo CSV leva um só tipo de objetivo: escolha os diários ou os por produto.");
}

} // namespace

// Rows go straight to the caller's sink, so a failure midway can leave part of the CSV already
// delivered.
ExportSummary export_csv(const std::string& db_url, const ExportRequest& request,
                         sheets::ByteSink sink) {
    require_one_kind(request);
    Exporter ex(db_url, request);
    return write_csv(ex, request, std::move(sink));
}

// The file is written beside its place under another name and renamed when complete, so that a
// failed export neither leaves half a file nor destroys the one that was there.
ExportSummary export_targets(const std::string& db_url, const ExportRequest& request,
                             const std::string& path) {
    // Only CSV is limited to one kind: the XLSX writer takes both in the same file.
    if (request.format == FileFormat::Csv)
        require_one_kind(request);
    Exporter ex(db_url, request);
    // The same directory as the final file keeps the later rename within one file system.
    const std::string part = path + ".parcial";
    ExportSummary summary;
    try {
        if (request.format == FileFormat::Csv) {
            sheets::FileSink file(part);
            summary = write_csv(ex, request, file.sink());
            // Closed inside the try, so that an error thrown here also removes the partial file.
            file.close();
        } else {
            sheets::XlsxWriter w(part, request.daily, request.products);
            if (request.daily)
                summary.daily_rows = ex.daily([&](const std::string& b, const std::string& s,
                                                  wire::Date d, double v) { w.daily(b, s, d, v); });
            if (request.products)
                summary.product_rows =
                    ex.products([&](const std::string& b, const std::string& s, wire::Date d,
                                    const std::string& p, double q) { w.product(b, s, d, p, q); });
            w.finish();
        }
    } catch (...) {
        // The writers are local to the try block and so are already destroyed when this runs. The
        // result of remove is ignored, as the file may not exist yet, and the first error is the
        // one passed on.
        std::remove(part.c_str());
        throw;
    }
    // On POSIX systems the rename replaces an existing file in one step. If it fails, the file at
    // path stays as it was and only the partial one is removed.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        throw sheets::WriteError("Não foi possível gravar o arquivo " + path);
    }
    return summary;
}

} // namespace objv::server
