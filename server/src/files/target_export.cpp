// Export of daily and product targets to CSV and XLSX files.
#include "objv/server/target_files.hpp"

#include "files/private_files.hpp"
#include "files/target_stream.hpp"
#include "methods/args.hpp"
#include "methods/columns.hpp"
#include "methods/destination.hpp"
#include "storage/paged_rows.hpp"
#include "storage/schema.hpp"
#include "storage/storage.hpp"

#include "objv/wire/packet.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace objv::server {

namespace {

// Start value for the date column of the page keys, earlier than the days people export.
const wire::Date before_any_day{std::chrono::year(1), std::chrono::January, std::chrono::day(1)};

// The SELECT of one kind's rows of the request, without order (the pages add it).
std::string select_where(const Engine& e, const Destination& dest, const char* columns,
                         const char* table) {
    // With no restriction at all the table is read directly; the DEST list and its join are needed
    // only when branches or stores are limited. Both forms name the table M, so the column and key
    // texts of KindQuery fit either one.
    if (dest.all_branches && dest.all_stores)
        return fmt::format("SELECT {} FROM {} M WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2", columns,
                           table);
    return fmt::format("{}SELECT {} FROM DEST D JOIN {} M"
                       " ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
                       " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
                       destination_cte(e, dest), columns, table);
}

// What differs between the two kinds: their columns, table and key.
struct KindQuery {
    const char* columns;
    const char* table;
    const char* keys;
    // One start value for each column in keys, in the same order; fields likewise follows the
    // order of columns, and the row readers below pick values by that position.
    std::vector<wire::Value> starts;
    std::vector<wire::FieldDef> fields;
};

const KindQuery& daily_query() {
    // Built once, on the first call, and shared by later exports, so it must stay constant.
    static const KindQuery q{"M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ",
                             "METAVNDLOJA",
                             "M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ",
                             {std::string(), std::string(), before_any_day},
                             {field::branch, field::store, field::date, field::value}};
    return q;
}

const KindQuery& product_query() {
    static const KindQuery q{
        "M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.CDPRODUTO, M.QTOBJPRODVENDA",
        "METAVNDPRODLOJA",
        "M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.CDPRODUTO",
        {std::string(), std::string(), before_any_day, std::string()},
        {field::branch, field::store, field::date, field::product, field::quantity}};
    return q;
}

void check_request(const ExportRequest& request) {
    // The dates are tested for existence before they are compared, since an order between
    // impossible dates means nothing. A period of a single day, with first equal to last, is
    // accepted.
    if (!request.first.ok() || !request.last.ok())
        throw std::invalid_argument("Período com data inexistente.");
    if (request.last < request.first)
        throw std::invalid_argument("O final do período não pode ser anterior ao início.");
    if (!request.daily && !request.products)
        throw std::invalid_argument("Escolha ao menos um tipo de objetivo para exportar.");
}

PagedRows pages_of(const Engine& e, const ExportRequest& request, const KindQuery& q) {
    // An empty list of branches or stores means all of them, which is what the two flags tell
    // select_where.
    const Destination dest{request.branches, request.branches.empty(), request.stores,
                           request.stores.empty()};
    // The parameters must match the names in the text of select_where: those of the destination,
    // then D1 and D2 for the inclusive period.
    Params p;
    bind_destination(p, dest, e);
    p.date("D1", request.first).date("D2", request.last);
    return PagedRows(select_where(e, dest, q.columns, q.table), q.keys, q.starts, std::move(p),
                     q.fields);
}

// A target without a value (null) is exported as 0, the value the screens show for it.
double number(const wire::Value& v) {
    return std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0;
}

void write_daily(sheets::CsvWriter& w, const wire::Row& r) {
    // The positions are those of daily_query: branch, store, date, value. std::get throws if a
    // column arrives with another type, so a change to the SELECT or its fields must be made here
    // too.
    w.daily(std::get<std::string>(r[0]), std::get<std::string>(r[1]), std::get<wire::Date>(r[2]),
            number(r[3]));
}

void write_product(sheets::CsvWriter& w, const wire::Row& r) {
    w.product(std::get<std::string>(r[0]), std::get<std::string>(r[1]), std::get<wire::Date>(r[2]),
              std::get<std::string>(r[3]), number(r[4]));
}

// Runs the row queries of one export and counts what they deliver. daily and products unpack each
// row for a callback and share run, which adds to done_, so progress continues from one kind to
// the next. The request is held by reference and must outlive the object.
class Exporter {
public:
    Exporter(Storage& storage, const ExportRequest& request)
        : request_(request), storage_(storage) {
        // The request and the schema are checked in the constructor, so write_file fails on a bad
        // request before it has created its partial file.
        check_request(request);
        storage_.with_connection([](Connection& c) { require_schema(c); });
    }

    template <typename Fn> std::uint64_t daily(Fn&& row) {
        return run(daily_query(), [&](const wire::Row& r) {
            row(std::get<std::string>(r[0]), std::get<std::string>(r[1]),
                std::get<wire::Date>(r[2]), number(r[3]));
        });
    }

    template <typename Fn> std::uint64_t products(Fn&& row) {
        return run(product_query(), [&](const wire::Row& r) {
            row(std::get<std::string>(r[0]), std::get<std::string>(r[1]),
                std::get<wire::Date>(r[2]), std::get<std::string>(r[3]), number(r[4]));
        });
    }

private:
    std::uint64_t run(const KindQuery& q, const std::function<void(const wire::Row&)>& fn) {
        std::uint64_t n = 0;
        PagedRows pages = pages_of(storage_.engine(), request_, q);
        storage_.with_connection([&](Connection& c) {
            // next does the work in the loop's condition and returns false after the last page,
            // hence the empty body. One connection serves all the pages of the kind, unlike the
            // stream of csv_export_stream.
            while (pages.next(c, [&](const wire::Row& r) {
                fn(r);
                // n counts this kind only, while the caller is told the total. After 25000 daily
                // rows, reported at 10000 and 20000, the first report for products comes at its
                // 10000th row and says 35000.
                if (++n % 10000 == 0 && request_.progress)
                    request_.progress(done_ + n);
            })) {
            }
        });
        done_ += n;
        return n;
    }

    const ExportRequest& request_;
    std::uint64_t done_ = 0; // rows of the kinds already exported
    Storage& storage_;
};

// The CSV rows of the one kind the request asks for.
ExportSummary write_csv(Exporter& ex, const ExportRequest& request, sheets::ByteSink sink) {
    ExportSummary summary;
    // With both kinds requested only the daily rows would be written, so callers run
    // require_one_kind first.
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

void require_one_kind(const ExportRequest& request) {
    if (request.daily && request.products)
        throw std::invalid_argument(
            "Um arquivo CSV leva um só tipo de objetivo: escolha os diários ou os por produto.");
}

} // namespace

ExportRequest export_request_from_json(const std::string& body) {
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so meets the same error as an array or a number.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object())
        throw std::invalid_argument("Exportação inválida: esperado um objeto JSON.");
    // The same rule as the calls' texts: no stored text holds a control character.
    auto text = [&](const char* key, bool required) -> std::string {
        auto it = j.find(key);
        // A null counts as a missing key. An empty text does not: it passes even where the key is
        // required, and the checks on kind and the dates deal with it afterwards.
        if (it == j.end() || it->is_null()) {
            if (required)
                throw std::invalid_argument(std::string("Exportação inválida: falta \"") + key +
                                            "\".");
            return {};
        }
        if (!it->is_string())
            throw std::invalid_argument(std::string("Exportação inválida: \"") + key +
                                        "\" deve ser um texto.");
        std::string value = it->get<std::string>();
        if (has_control_character(value))
            throw std::invalid_argument(std::string("Exportação inválida: \"") + key +
                                        "\" com caractere de controle.");
        return value;
    };
    ExportRequest r;
    const std::string format = text("format", false);
    if (!format.empty() && format != "csv" && format != "xlsx")
        throw std::invalid_argument("Exportação inválida: \"format\" é csv ou xlsx.");
    // No format, or an empty one, means CSV; this must be settled before kind is checked, because
    // "both" depends on it.
    r.format = format == "xlsx" ? FileFormat::Xlsx : FileFormat::Csv;
    const std::string kind = text("kind", true);
    // Only a workbook holds both kinds (one sheet each).
    if (kind != "daily" && kind != "products" && (kind != "both" || r.format != FileFormat::Xlsx))
        throw std::invalid_argument(r.format == FileFormat::Xlsx
                                        ? "Exportação inválida: \"kind\" é daily, products ou both."
                                        : "Exportação inválida: \"kind\" é daily ou products.");
    // Each flag is set by excluding the other kind, so "both" sets the two: "daily" gives true and
    // false, "products" false and true.
    r.daily = kind != "products";
    r.products = kind != "daily";
    auto first = wire::parse_iso_date(text("from", true));
    auto last = wire::parse_iso_date(text("to", true));
    if (!first || !last)
        throw std::invalid_argument(
            "Exportação inválida: \"from\" e \"to\" são datas \"AAAA-MM-DD\".");
    if (!in_date_range(*first) || !in_date_range(*last))
        throw std::invalid_argument("Exportação inválida: " + date_range_message() + ".");
    // The order of the two dates is not checked here; check_request does that when the export
    // starts.
    r.first = *first;
    r.last = *last;
    r.branches = text("branches", false);
    r.stores = text("stores", false);
    return r;
}

std::function<bool(std::string&)> csv_export_stream(Storage& storage,
                                                    const ExportRequest& request) {
    // These checks run now and not in the returned function, so a bad request throws to the caller
    // before any piece has been produced.
    require_one_kind(request);
    check_request(request);
    storage.with_connection([](Connection& c) { require_schema(c); });
    // What the stream keeps between calls. The writer's sink captures this and appends to whatever
    // out points at, so the object must not move and the writer may only produce bytes during a
    // call, while out is set. The storage is a reference and must outlive the stream.
    struct State {
        State(Storage& s, const ExportRequest& r)
            : storage(s), daily(r.daily),
              pages(pages_of(s.engine(), r, r.daily ? daily_query() : product_query())),
              writer(r.daily ? sheets::TargetKind::Daily : sheets::TargetKind::Product,
                     [this](std::string_view bytes) { out->append(bytes); }) {}
        Storage& storage;
        bool daily;
        PagedRows pages;
        std::string* out = nullptr;
        sheets::CsvWriter writer;
    };
    // std::function needs something it can copy, so the lambda shares the state by pointer; copies
    // of the stream go on from the same page.
    auto state = std::make_shared<State>(storage, request);
    // One page per piece; the connection is leased for that page only.
    return [state](std::string& piece) {
        piece.clear();
        state->out = &piece;
        bool more = state->storage.with_connection([&](Connection& c) {
            return state->pages.next(c, [&](const wire::Row& r) {
                state->daily ? write_daily(state->writer, r) : write_product(state->writer, r);
            });
        });
        // The writer is flushed before out is cleared so that the page's bytes leave with this
        // piece. The last page is finished instead, and the piece that comes with false may still
        // hold rows to send.
        if (more)
            state->writer.flush();
        else
            state->writer.finish();
        state->out = nullptr;
        return more;
    };
}

ExportSummary export_csv(const std::string& db_url, const ExportRequest& request,
                         sheets::ByteSink sink) {
    require_one_kind(request);
    Storage storage(db_url, 1);
    Exporter ex(storage, request);
    return write_csv(ex, request, std::move(sink));
}

namespace {

// The file is written beside its place under another name and renamed when complete, so that a
// failed export neither leaves half a file nor destroys the one that was there.
ExportSummary write_file(Storage& storage, const ExportRequest& request, const std::string& path) {
    if (request.format == FileFormat::Csv)
        require_one_kind(request);
    Exporter ex(storage, request);
    const std::string part = path + ".parcial";
    // The partial file is created first with its private mode, because the writers open it by name
    // and would otherwise create it with the default one.
    create_private_file(part);
    ExportSummary summary;
    try {
        if (request.format == FileFormat::Csv) {
            sheets::FileSink file(part);
            summary = write_csv(ex, request, file.sink());
            // Closed inside the try and before the rename, so that an error thrown while closing
            // removes the partial file and leaves the old one in place.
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
        std::remove(part.c_str());
        throw;
    }
    // Both names are in the same folder, so rename replaces an existing file in one step; a reader
    // sees the old file or the complete new one.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        throw sheets::WriteError("Não foi possível gravar o arquivo " + path);
    }
    return summary;
}

} // namespace

ExportSummary export_targets(const std::string& db_url, const ExportRequest& request,
                             const std::string& path) {
    Storage storage(db_url, 1);
    return write_file(storage, request, path);
}

ExportedFile xlsx_export_file(Storage& storage, const ExportRequest& request) {
    // A workbook is only whole once closed: it is written to a file of the server's own, which
    // is then sent piece by piece and removed when the reply ends, however it ends.
    struct State {
        // Removed in the destructor, which runs when the last copy of the stream goes, or when
        // this function throws before returning one.
        std::filesystem::path path;
        std::ifstream in;
        ~State() {
            in.close();
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    auto state = std::make_shared<State>();
    int fd = -1;
    // This reserves a unique name; the descriptor is not needed, as write_file renames the
    // finished workbook over the empty file. The partial file beside it begins with the same
    // prefix and process id, so remove_old_spools recognises it too.
    state->path = create_spool(export_spool_prefix, ".xlsx", fd);
    ::close(fd);
    ExportedFile out;
    out.summary = write_file(storage, request, state->path.string());
    state->in.open(state->path, std::ios::binary);
    if (!state->in)
        throw sheets::WriteError("Não foi possível ler a planilha exportada.");
    out.stream = [state](std::string& piece) {
        // The piece is sized for a full read and then cut to what arrived. A file of 600 KiB gives
        // pieces of 256, 256 and 88 KiB, the last one with false; one of exactly 512 KiB gives two
        // full pieces and then an empty one with false.
        piece.resize(256 * 1024);
        state->in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        piece.resize(static_cast<std::size_t>(state->in.gcount()));
        // A short read at the end sets failbit along with eofbit, so only bad tells a real read
        // error from the normal end.
        if (state->in.bad())
            throw sheets::WriteError("Não foi possível ler a planilha exportada.");
        return !state->in.eof();
    };
    return out;
}

} // namespace objv::server
