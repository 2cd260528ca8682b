/*
 * Checks sales lines one by one and returns either the accepted figures or the problems found,
 * since a single problem empties the figures at the end. Each line has its store, date and amounts
 * checked by helpers that tell a problem through a callback and return nullopt. Its key is then
 * looked up in maps kept for the whole load, which catches repeats, and a line that told nothing
 * is appended to the result. finish() sorts the problems and moves the load out, so it comes last
 * and once; problem_report turns what it returned into text.
 */
#include "objv/sheets/sales_import.hpp"

#include "cell_text.hpp"
#include "objv/wire/text.hpp"
#include "sheet_rows.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace objv::sheets {

namespace {

// Both ends are accepted dates. They are also written out in the message of check_date, which must
// change with them.
constexpr Date earliest{std::chrono::year(1900), std::chrono::January, std::chrono::day(1)};
constexpr Date last_sensible{std::chrono::year(2199), std::chrono::December, std::chrono::day(31)};

using detail::br_date;
using detail::br_number;
using detail::quoted;

// Days since 1 January 1970, which is day 0; earlier dates are negative, so 31 December 1969 gives
// -1.
std::int32_t day_number(Date d) {
    return static_cast<std::int32_t>(std::chrono::sys_days(d).time_since_epoch().count());
}

// A line's order may carry its table (or list) above bit 40; the line itself is below.
std::size_t shown_line(std::uint64_t order) {
    // For (2 << 40) | 7 the mask leaves 7, the number a person sees in the file.
    return static_cast<std::size_t>(order & 0xFFFFFFFFFFull);
}

// Keeps the full order beside the problem: the Problem holds the shown line alone, and that number
// can occur in several tables.
struct Located {
    std::uint64_t order;
    Problem problem;
};

} // namespace

struct SalesChecker::State {
    // The catalogue and the options are references, so both must outlive the checker.
    const SalesCatalogue& catalogue;
    const SalesOptions& options;
    SalesLoad load;
    std::vector<Located> problems;
    // Store and day (or store, month and product) -> the line that gave it, for repeats.
    std::unordered_map<std::uint64_t, std::uint64_t> days_seen;
    std::unordered_map<std::uint64_t, std::uint64_t> products_seen;
    std::unordered_map<std::uint64_t, std::uint64_t> product_keys; // (store, month) -> slot
};

SalesChecker::SalesChecker(const SalesCatalogue& catalogue, const SalesOptions& options)
    : s_(std::make_unique<State>(State{catalogue, options, {}, {}, {}, {}, {}})) {}

// Defined here because unique_ptr needs the complete State to delete it.
SalesChecker::~SalesChecker() = default;

// Counts each problem but stores no more than the limit. The count, not the list, decides whether
// a line or the load is good: with a limit of 100 and 250 problems, the report lists 100 and
// mentions 150 more.
void SalesChecker::problem(std::uint64_t line, std::string where, std::string reason) {
    ++s_->load.problem_count;
    // Lines come in order: once the limit is reached, later problems would be cut anyway.
    if (s_->problems.size() < s_->options.problem_limit)
        s_->problems.push_back({line, {shown_line(line), std::move(where), std::move(reason)}});
}

namespace {

// The store of a line, or nullopt after telling its problem.
template <typename Problem, typename Where>
std::optional<std::uint32_t> check_store(const SalesCatalogue& catalogue, std::string_view branch,
                                         std::string_view store, Problem&& problem,
                                         const Where& where) {
    using C = SalesChecker::Column;
    // The tests run from branch to store and stop at the first failure, so a line tells at most
    // one problem here. The store is looked up after the branch is known to exist and to be
    // writable.
    if (branch.empty())
        problem(where(C::Branch), "Filial em branco.");
    else if (!catalogue.branch_exists(branch))
        problem(where(C::Branch), "Filial " + quoted(branch) + " não cadastrada.");
    else if (!catalogue.may_write(branch))
        problem(where(C::Branch), "Sem permissão para gravar vendas realizadas da filial " +
                                      std::string(branch) + ".");
    else if (store.empty())
        problem(where(C::Store), "Loja em branco.");
    else if (auto id = catalogue.find_store(branch, store))
        return id;
    else
        problem(where(C::Store),
                "Loja " + quoted(store) + " não cadastrada na filial " + std::string(branch) + ".");
    return std::nullopt;
}

template <typename Problem, typename Where>
std::optional<Date> check_date(const SalesField& f, Date latest, Problem&& problem,
                               const Where& where) {
    using C = SalesChecker::Column;
    // Starts as an invalid date, so d.ok() below is true only once a real date was stored.
    Date d{};
    switch (f.kind) {
    case SalesField::Kind::Date:
        d = f.date;
        break;
    case SalesField::Kind::Empty:
        problem(where(C::Day), "Data em branco.");
        return std::nullopt;
    // A number is read through its raw text, not as a spreadsheet serial; the workbook reader has
    // already turned date-styled serials into Date.
    case SalesField::Kind::Number:
    case SalesField::Kind::Text:
        switch (detail::read_date(f.text, d)) {
        case detail::DateReading::Ok:
            break;
        case detail::DateReading::Impossible:
            if (d.ok())
                break; // before 1900: told below
            problem(where(C::Day), "Data inexistente: " + quoted(f.text) + ".");
            return std::nullopt;
        case detail::DateReading::Malformed:
            problem(where(C::Day),
                    "Data inválida: " + quoted(f.text) + " (use dd/mm/aaaa ou aaaa-mm-dd).");
            return std::nullopt;
        }
        break;
    }
    // Date cells and dates read from text meet here, so both obey the same range.
    if (!d.ok() || d < earliest || d > last_sensible) {
        problem(where(C::Day), "Data fora do intervalo aceito (01/01/1900 a 31/12/2199): " +
                                   (d.ok() ? br_date(d) : quoted(f.text)) + ".");
        return std::nullopt;
    }
    // A latest that is not a valid date switches this test off; the latest day itself is accepted.
    if (latest.ok() && d > latest) {
        problem(where(C::Day),
                "Data no futuro: " + br_date(d) + " (vendas até " + br_date(latest) + ").");
        return std::nullopt;
    }
    return d;
}

// A figure that must be a number of at least zero; nullopt after telling its problem.
template <typename Problem, typename Where>
std::optional<double> check_amount(const SalesField& f, SalesChecker::Column c, const char* caption,
                                   const char* ending, Problem&& problem, const Where& where) {
    // The adjectives agree with the caption: "Quantidade negativa", "Cupons negativos".
    std::optional<double> v;
    if (f.kind == SalesField::Kind::Number)
        v = f.number;
    else if (f.kind == SalesField::Kind::Text)
        v = detail::read_number(f.text);
    // Tested before the numeric check, because an empty field also leaves v unset and would be
    // told as not numeric.
    if (f.kind == SalesField::Kind::Empty) {
        problem(where(c), std::string(caption) + " em branco.");
        return std::nullopt;
    }
    // NaN has to stop here, since it would pass the test for negatives below. A Date field also
    // ends here, as v was never set for it.
    if (!v || !std::isfinite(*v)) {
        problem(where(c), std::string(caption) + " não numéric" + ending + ": " +
                              quoted(f.kind == SalesField::Kind::Date ? br_date(f.date) : f.text) +
                              ".");
        return std::nullopt;
    }
    if (*v < 0) {
        problem(where(c), std::string(caption) + " negativ" + ending + ": " + br_number(*v) + ".");
        return std::nullopt;
    }
    return v;
}

} // namespace

void SalesChecker::day_line(std::uint64_t line, std::string_view branch, std::string_view store,
                            const SalesField& date, const SalesField& value,
                            const SalesField& receipts, const Where& where) {
    ++s_->load.lines;
    // A line may tell several problems, as its cells are checked independently. Comparing the
    // count with this value at the end shows whether this line told any.
    const std::size_t before = s_->load.problem_count;
    auto tell = [&](std::string w, std::string reason) {
        problem(line, std::move(w), std::move(reason));
    };
    const auto store_id = check_store(s_->catalogue, branch, store, tell, where);
    const auto d = check_date(date, s_->options.latest, tell, where);
    const auto v = check_amount(value, Value, "Realizado", "o", tell, where);
    // Receipts are optional: an empty cell leaves the count unset, which differs from a count of
    // 0.
    std::optional<std::int64_t> count;
    if (receipts.kind != SalesField::Kind::Empty) {
        if (const auto n = check_amount(receipts, Receipts, "Cupons", "os", tell, where)) {
            // Fractions such as 12.5 are refused. The bound lies below 2^53, so the double still
            // holds the integer exactly and the cast fits.
            if (*n != std::floor(*n) || *n > 9e15)
                tell(where(Receipts), "Cupons deve ser um número inteiro: " + br_number(*n) + ".");
            else
                count = static_cast<std::int64_t>(*n);
        }
    }
    // The repeat test needs store and date alone, so a line with a bad amount still claims its key
    // and a later repeat of it is told.
    if (!store_id || !d)
        return;
    const std::int32_t day = day_number(*d);
    // Store in the upper 32 bits, day in the lower. The cast to unsigned matters for days before
    // 1970: -1 becomes 0xFFFFFFFF instead of spreading ones over the store.
    const std::uint64_t key = (std::uint64_t{*store_id} << 32) | static_cast<std::uint32_t>(day);
    // try_emplace leaves an existing entry alone, so a third repeat still points to the first
    // line.
    const auto [it, fresh] = s_->days_seen.try_emplace(key, line);
    if (!fresh) {
        tell(where(Day), "Loja " + std::string(store) + " da filial " + std::string(branch) +
                             " e data " + br_date(*d) + " repetidas (já na linha " +
                             std::to_string(shown_line(it->second)) + ").");
        return;
    }
    // With no new problem v is set, because check_amount tells one whenever it returns nullopt.
    if (s_->load.problem_count == before)
        s_->load.days.push_back({*store_id, day, *v, count});
}

void SalesChecker::product_line(std::uint64_t line, std::string_view branch, std::string_view store,
                                const SalesField& date, std::string_view product,
                                const SalesField& quantity, const Where& where) {
    ++s_->load.lines;
    const std::size_t before = s_->load.problem_count;
    auto tell = [&](std::string w, std::string reason) {
        problem(line, std::move(w), std::move(reason));
    };
    const auto store_id = check_store(s_->catalogue, branch, store, tell, where);
    auto d = check_date(date, s_->options.latest, tell, where);
    std::optional<std::uint32_t> product_id;
    if (product.empty())
        tell(where(Product), "Produto em branco.");
    else if (!(product_id = s_->catalogue.find_product(product)))
        tell(where(Product), "Produto " + quoted(product) + " não cadastrado.");
    const auto q = check_amount(quantity, Quantity, "Quantidade", "a", tell, where);
    if (!store_id || !d || !product_id)
        return;
    // The quantity of the month so far: the figure belongs to the month's first day.
    const std::int32_t month = day_number(d->year() / d->month() / std::chrono::day(1));
    // Store and month as one slot number, then with the product.
    const std::uint64_t month_key =
        (std::uint64_t{*store_id} << 32) | static_cast<std::uint32_t>(month);
    // Store, month and product are three 32-bit parts and do not fit one 64-bit key, so each pair
    // of store and month gets a running number. The size is taken before the insertion: the first
    // pair gets 0, the next new one 1, and a known pair keeps its own.
    const auto slot =
        s_->product_keys.try_emplace(month_key, s_->product_keys.size()).first->second;
    const std::uint64_t key = (slot << 32) | *product_id;
    const auto [it, fresh] = s_->products_seen.try_emplace(key, line);
    // The key holds the month, so 3 March and 17 March for the same store and product are repeats.
    if (!fresh) {
        // substr(3) drops the day and its slash, leaving month and year.
        tell(where(Product), "Loja " + std::string(store) + " da filial " + std::string(branch) +
                                 ", produto " + std::string(product) + " e mês " +
                                 br_date(d->year() / d->month() / std::chrono::day(1)).substr(3) +
                                 " repetidos (já na linha " +
                                 std::to_string(shown_line(it->second)) + ").");
        return;
    }
    if (s_->load.problem_count == before)
        s_->load.products.push_back({*store_id, month, *product_id, *q});
}

SalesLoad SalesChecker::finish() {
    auto& problems = s_->problems;
    // Stable, so problems of one line stay in the order they were told.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Located& a, const Located& b) { return a.order < b.order; });
    for (Located& p : problems)
        s_->load.problems.push_back(std::move(p.problem));
    // All or nothing: one bad line leaves no figures to store. Testing the count keeps this true
    // even when the limit let no problem into the list.
    if (s_->load.problem_count > 0) {
        s_->load.days.clear();
        s_->load.products.clear();
    }
    return std::move(s_->load);
}

// One text line per listed problem, then the number left out by the limit; an empty string when
// there was none.
std::string problem_report(const SalesLoad& load) {
    std::string out;
    for (const Problem& p : load.problems)
        out += p.where + ": " + p.reason + "\n";
    if (load.problem_count > load.problems.size())
        out += "… e mais " + std::to_string(load.problem_count - load.problems.size()) +
               " problema(s) não listado(s).\n";
    return out;
}

} // namespace objv::sheets
