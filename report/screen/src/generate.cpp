// Generating: every check again, the targets read from the server, the report built, written as
// a PDF into the shell's report folder and shown by the shell.
#include "Cli_vnd06801.hpp"

#include "objv/report/render.hpp"
#include "objv/report/texts.hpp"

#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>

#include <fmt/format.h>

namespace tk = objv::tk;
namespace host = objv::host;
namespace wire = objv::wire;
namespace rp = objv::report;
using std::chrono::year_month;

namespace {

// A cell of a server packet by column name; a missing column is the server's fault.
const wire::Value& cell(const wire::DataPacket& p, const wire::Row& row, const char* column) {
    // A row shorter than the field list is refused like a missing column, before it could be read
    // past its end. The result refers into the row, so the packet must outlive it.
    const int i = p.field_index(column);
    if (i < 0 || static_cast<std::size_t>(i) >= row.size())
        throw tk::Error(std::string("Resposta do servidor sem a coluna ") + column + ".");
    return row[static_cast<std::size_t>(i)];
}

// A value that is not a string, null included, becomes an empty text; numbers are not converted.
std::string text_of(const wire::DataPacket& p, const wire::Row& row, const char* column) {
    const auto& v = cell(p, row, column);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

// Takes both number types a packet may hold. Anything else, null included, counts as 0, so a
// caller that must tell null from zero asks is_null on the cell first, as the summary does.
double number_of(const wire::DataPacket& p, const wire::Row& row, const char* column) {
    const auto& v = cell(p, row, column);
    if (std::holds_alternative<double>(v))
        return std::get<double>(v);
    if (std::holds_alternative<std::int64_t>(v))
        return static_cast<double>(std::get<std::int64_t>(v));
    return 0;
}

// Stricter than the other two readers: the date decides under which day or month a target is
// placed, so there is no default for it.
wire::Date date_of(const wire::DataPacket& p, const wire::Row& row, const char* column) {
    const auto& v = cell(p, row, column);
    if (!std::holds_alternative<wire::Date>(v))
        throw tk::Error(std::string("Resposta do servidor sem data em ") + column + ".");
    return std::get<wire::Date>(v);
}

std::string printed_now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_mon counts from 0 and tm_year from 1900: day 5, month 2, year 124 at 9:07 prints as
    // 05/03/2024 09:07.
    return fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d}", local.tm_mday, local.tm_mon + 1,
                       local.tm_year + 1900, local.tm_hour, local.tm_min);
}

// Codes come from the database: only letters, digits and '-' reach the file name, so that no
// code can point the file into another folder.
std::string file_part(const std::string& s) {
    std::string out;
    // The cast is needed because isalnum is undefined for negative char values, which accented
    // letters can give. A code such as 12/A becomes 12_A.
    for (char c : s)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    return out;
}

// Year first and zero-padded, so names sort by time: March 2024 gives 202403.
std::string month_part(year_month ym) {
    return fmt::format("{:04d}{:02d}", static_cast<int>(ym.year()),
                       static_cast<unsigned>(ym.month()));
}

std::string file_name(rp::Kind kind, const rp::Scope& s) {
    // Indexed by the numeric value of Kind, so the entries must keep the order of that enum.
    static const char* kinds[] = {"diario", "produtos", "resumo"};
    std::string name =
        fmt::format("VND06801-{}-{}-{}-{}", kinds[static_cast<int>(kind)], file_part(s.branch_code),
                    s.store_code.empty() ? "todas" : file_part(s.store_code), month_part(s.first));
    // The last month is added only when it differs. A daily report of branch 0001, all stores,
    // January to March 2024, is VND06801-diario-0001-todas-202401-202403.pdf; for January alone
    // the name ends at 202401.
    if (s.last != s.first)
        name += "-" + month_part(s.last);
    return name + ".pdf";
}

} // namespace

rp::Kind TfrmRelObjtVenda::TipoRelatorio() const {
    if (rdbProdutos->checked())
        return rp::Kind::Products;
    if (rdbResumo->checked())
        return rp::Kind::Summary;
    return rp::Kind::Daily;
}

// Reads the choices from the controls. An empty store_code stands for all stores, and the code
// below relies on that.
rp::Scope TfrmRelObjtVenda::scope() const {
    rp::Scope s;
    s.branch_code = medFilial->text();
    s.branch_name = edtFilial->text();
    if (rdbLojaUma->checked()) {
        s.store_code = medLoja->text();
        s.store_name = edtLoja->text();
    }
    // Dereferenced without a test: Vd_Periodo(true) must have passed before scope is called.
    const auto a = *depMesInicial->GetPrimDia();
    const auto b = *depMesFinal->GetPrimDia();
    s.first = year_month(a.year(), a.month());
    s.last = year_month(b.year(), b.month());
    return s;
}

// Returns code and name pairs and never an empty list: a branch without stores ends in SEM_LOJAS.
std::vector<std::pair<std::string, std::string>> TfrmRelObjtVenda::chosen_stores() {
    std::vector<std::pair<std::string, std::string>> stores;
    if (rdbLojaUma->checked()) {
        stores.emplace_back(medLoja->text(), edtLoja->text());
        return stores;
    }
    qryLoja->Close();
    qryLoja->ParamByName("P_CDFILIAL") = medFilial->text();
    // A null store code makes the query list every store of the branch; Vd_CdLoja may have left a
    // single code here.
    qryLoja->ParamByName("P_CDLOJA").Clear();
    qryLoja->Open();
    auto& rows = qryLoja->Query();
    for (rows.first(); !rows.eof(); rows.next())
        stores.emplace_back(rows.field("CDLOJA").as_string(), rows.field("NMLOJA").as_string());
    qryLoja->Close();
    if (stores.empty())
        abort_with("SEM_LOJAS");
    // The query already sorts by CDLOJA, but the report goes by store_code_less. The stable sort
    // keeps the query's order where that rule sees two codes as equal.
    std::stable_sort(stores.begin(), stores.end(), [](const auto& a, const auto& b) {
        return rp::store_code_less(a.first, b.first);
    });
    return stores;
}

rp::Report TfrmRelObjtVenda::MontaRelatorio() {
    // The branch comes first because the store is looked up within it. The checks also fill in the
    // names that scope reads next, so scope has to follow them.
    Vd_CdFilial(true);
    Vd_CdLoja(true);
    Vd_Periodo(true);
    const rp::Scope s = scope();
    const wire::Date first = s.first / std::chrono::day(1);
    // The calendar finds the last day: for February 2024 the period runs from the 1st to the 29th.
    const wire::Date last = s.last / std::chrono::last;
    const std::string printed_at = printed_now();

    switch (TipoRelatorio()) {
    case rp::Kind::Daily: {
        std::vector<rp::StoreDays> stores;
        for (const auto& [code, name] : chosen_stores()) {
            rp::StoreDays store{code, name, {}};
            // The lambda limits the ShowAvi to the server call: it is gone before the rows are
            // worked through. There is one call per store.
            const auto packet = [&] {
                host::ShowAvi avi(6);
                return call_server("getObjVenda", {s.branch_code, code, first, last});
            }();
            for (const auto& row : packet.rows)
                store.days.push_back(
                    {date_of(packet, row, "DTMETAVNDLOJ"), number_of(packet, row, "VRMETAVNDLOJ")});
            // Of every store of a branch, only those with targets: pages of empty months of
            // stores nobody planned would bury the ones that matter.
            if (!store.days.empty() || !s.store_code.empty())
                stores.push_back(std::move(store));
        }
        // A single chosen store stays in the list even without targets, so a list that is not
        // empty proves nothing; the days themselves are looked at.
        bool any = false;
        for (const auto& st : stores)
            any = any || !st.days.empty();
        if (!any)
            abort_with("SEM_DADOS");
        return rp::daily_report(s, stores, printed_at);
    }
    case rp::Kind::Products: {
        std::vector<rp::StoreProducts> stores;
        bool any = false;
        for (const auto& [code, name] : chosen_stores()) {
            const auto packet = [&] {
                host::ShowAvi avi(6);
                // Arguments go by position, and here the first date stands before the store,
                // unlike in getObjVenda.
                return call_server("getMETAVNDPRODLOJA", {s.branch_code, first, code, last});
            }();
            std::map<year_month, std::vector<rp::ProductTarget>> by_month;
            // Each month of the period gets an entry first, so a month without targets still
            // appears, empty. Adding months carries over the year: November 2024 to January 2025
            // gives three entries.
            for (year_month m = s.first; m <= s.last; m += std::chrono::months(1))
                by_month[m];
            for (const auto& row : packet.rows) {
                const auto d = date_of(packet, row, "DTMETAVNDLOJ");
                by_month[year_month(d.year(), d.month())].push_back(
                    {text_of(packet, row, "CDPRODUTO"), text_of(packet, row, "CDARVPROD"),
                     text_of(packet, row, "NMPRODUTO"), number_of(packet, row, "QTOBJPRODVENDA")});
            }
            // Asks the packet's rows, since by_month already holds the empty months. A single
            // chosen store goes on and ends in SEM_DADOS below.
            if (packet.rows.empty() && s.store_code.empty())
                continue;
            any = any || !packet.rows.empty();
            rp::StoreProducts store{code, name, {}};
            // The map runs in month order, so the report's months do too. The product lists are
            // moved out, as the map is not used again.
            for (auto& [m, products] : by_month)
                store.months.emplace_back(m, std::move(products));
            stores.push_back(std::move(store));
        }
        if (!any)
            abort_with("SEM_DADOS");
        return rp::products_report(s, stores, printed_at);
    }
    case rp::Kind::Summary: {
        const auto packet = [&] {
            host::ShowAvi avi(6);
            // One call serves both summaries. With an empty store code the rows are read as one
            // per store, otherwise as one per weekday.
            return call_server("getResumoObjVenda", {s.branch_code, s.store_code, first, last});
        }();
        int days = 0;
        if (s.store_code.empty()) {
            std::vector<rp::StoreTotals> stores;
            for (const auto& row : packet.rows) {
                stores.push_back({text_of(packet, row, "CDLOJA"), text_of(packet, row, "NMLOJA"),
                                  static_cast<int>(number_of(packet, row, "QTDIAS")),
                                  number_of(packet, row, "VRTOTAL"),
                                  number_of(packet, row, "VRMENOR"),
                                  number_of(packet, row, "VRMAIOR"), std::nullopt});
                // Null stays an absent value: number_of would turn it into 0, which the report
                // could not tell from a real zero.
                if (!wire::is_null(cell(packet, row, "VRORIGINAL")))
                    stores.back().original = number_of(packet, row, "VRORIGINAL");
                days += stores.back().days;
            }
            // No rows at all means no stores; rows whose days add up to 0 mean stores without
            // targets. The order of the two tests keeps the messages apart.
            if (stores.empty())
                abort_with("SEM_LOJAS");
            if (days == 0)
                abort_with("SEM_DADOS");
            return rp::store_summary_report(s, std::move(stores), printed_at);
        }
        std::vector<rp::WeekdayTotals> weekdays;
        for (const auto& row : packet.rows) {
            weekdays.push_back({static_cast<unsigned>(number_of(packet, row, "NRDIASEMANA")),
                                static_cast<int>(number_of(packet, row, "QTDIAS")),
                                number_of(packet, row, "VRTOTAL"),
                                number_of(packet, row, "VRMENOR"),
                                number_of(packet, row, "VRMAIOR")});
            days += weekdays.back().days;
        }
        // No rows and rows of 0 days both give a sum of 0, so one test covers both.
        if (days == 0)
            abort_with("SEM_DADOS");
        return rp::weekday_summary_report(s, weekdays, printed_at);
    }
    }
    // Each case above returns or aborts, so only a value outside the three kinds gets here.
    abort_with("SEM_DADOS");
}

// MontaRelatorio runs first: when a check or a server call fails, its error leaves before the
// folder or the file is touched.
void TfrmRelObjtVenda::sbtConfirmaClick() {
    const rp::Report report = MontaRelatorio();
    const std::filesystem::path folder = host::PastaRelatorios();
    const std::filesystem::path file = folder / file_name(TipoRelatorio(), scope());
    try {
        host::ShowAvi avi(1);
        std::error_code ec;
        // The error code form does not throw, and a folder that already exists is no error.
        std::filesystem::create_directories(folder, ec);
        rp::write_pdf(report, file);
    } catch (const rp::RenderError& e) {
        // The ShowAvi went with the try block, so it is gone before this message shows.
        host::MensErro(e.what(), true);
    }
    host::VisualizaRelatorio({file.string(), static_cast<int>(report.pages.size()), report.title});
}
