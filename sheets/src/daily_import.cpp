/*
 * Reads a file of daily targets, CSV or workbook, and checks it against a catalogue of branches,
 * stores and stored targets. The parser for the format pushes tables and rows into one reader
 * object, which finds the columns in each table's header, checks each line below it and notes its
 * store and day under a packed key. Once the file is read, finish() looks for repeated keys first
 * and compares with the stored targets second, as the second step needs the order the first one
 * sorts into. Problems are gathered rather than thrown, and a single one leaves the result without
 * rows. A file that cannot be read or has no usable header throws FileError.
 */
#include "objv/sheets/daily_import.hpp"

#include "cell_text.hpp"
#include "objv/wire/text.hpp"
#include "sheet_rows.hpp"
#include "system_reason.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace objv::sheets {

using detail::Cell;
using detail::SheetRow;

namespace {

using detail::column_letters;

// The values index daily_header, daily_columns, column_caption and positions_, so the order here
// must be the order of those arrays.
enum Column { Branch, Store, Day, Value, column_count };

const char* const column_caption[column_count] = {"Filial", "Loja", "Data", "Objetivo"};

using wire::lower;

// Accepts either of the two names a column has, whatever the case and the blanks around it.
std::optional<Column> column_named(std::string_view name) {
    const std::string n = lower(detail::trim(name));
    for (int c = 0; c < column_count; ++c)
        if (n == lower(daily_header[c]) || n == lower(daily_columns[c]))
            return static_cast<Column>(c);
    return std::nullopt;
}

using detail::br_date;
using detail::br_number;
using detail::quoted;

// A code cell as text. A spreadsheet turns the code "0001" into the number 1: a whole number
// is read back as its digits, and branch codes get their leading zeros again.
std::string code_text(const Cell& cell, std::size_t pad_to) {
    if (cell.kind == Cell::Kind::Text)
        return cell.text;
    // A negative, fractional or very large number is no code: the cell's own text is used. The
    // upper bound also keeps the cast below within the range of long long.
    if (cell.kind != Cell::Kind::Number || cell.number < 0 ||
        cell.number != std::floor(cell.number) || cell.number > 1e12)
        return cell.text;
    std::string digits = std::to_string(static_cast<long long>(cell.number));
    // With pad_to 4 the number 1 becomes "0001" and 12345 stays as it is; pad_to 0 adds nothing.
    // Codes that came as text were returned above without padding.
    if (digits.size() < pad_to)
        digits.insert(0, pad_to - digits.size(), '0');
    return digits;
}

struct Located {
    std::uint64_t order; // table, then line
    Problem problem;
};

// A line's store and day, its order and its value (NaN when the value was refused).
struct Seen {
    std::uint64_t key; // the store's number, then the day
    std::uint64_t at;
    // NaN keeps the line in the checks for repeated and stored targets even though its value is of
    // no use.
    double value;
};

// Takes table() once before the rows of each table, then row() for each of them, and finish() once
// at the end, which moves the result out.
class DailyReader : public detail::RowSink {
public:
    // Catalogue and options are held by reference and must outlive the reader.
    DailyReader(const Catalogue& catalogue, const ImportOptions& options, bool workbook)
        : catalogue_(catalogue), options_(options), workbook_(workbook) {}

    void table(std::string_view name) override {
        // Counts from 1, so the table with number n has its name at tables_[n - 1].
        ++table_;
        table_name_.assign(name);
        tables_.emplace_back(name);
        header_pending_ = true;
    }

    void row(const SheetRow& row) override {
        if (header_pending_) {
            header(row);
            return;
        }
        // Rows of a table whose header lacks a column are passed over, and do not count as lines.
        if (!reading_)
            return;
        ++result_.lines;
        line(row);
        if (options_.progress && result_.lines % 10000 == 0)
            options_.progress(result_.lines);
    }

    DailyImport finish() {
        if (!any_table_)
            throw FileError(workbook_
                                ? "Nenhuma planilha do arquivo tem as colunas Filial, Loja, Data "
                                  "e Objetivo."
                                : "O arquivo não tem cabeçalho com as colunas Filial;Loja;Data;"
                                  "Objetivo (ou CDFILIAL;CDLOJA;DTMETAVNDLOJ;VRMETAVNDLOJ).");
        if (result_.lines == 0)
            throw FileError("O arquivo não tem nenhuma linha de objetivos.");
        // check_repeated() sorts seen_, and check_stored() searches it by halves, so the two
        // cannot change places.
        check_repeated();
        check_stored();
        // Each of the three checks kept its own earliest problems up to the limit, so after the
        // merge and the cut the earliest of all remain. The stable sort leaves the problems of one
        // line in the order they were found.
        std::stable_sort(problems_.begin(), problems_.end(),
                         [](const Located& a, const Located& b) { return a.order < b.order; });
        if (problems_.size() > options_.problem_limit)
            problems_.resize(options_.problem_limit);
        for (Located& p : problems_)
            result_.problems.push_back(std::move(p.problem));
        // All or nothing: one problem, listed or merely counted, empties the rows and their
        // counts, so that a caller cannot write half a file.
        if (result_.problem_count > 0) {
            result_.rows.clear();
            result_.new_rows = result_.changed_rows = result_.unchanged_rows = 0;
        }
        return std::move(result_);
    }

private:
    void header(const SheetRow& row) {
        header_pending_ = false;
        reading_ = false;
        // Found anew for each table, since two sheets may have their columns in different orders.
        positions_.fill(npos);
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (row.cells[i].kind != Cell::Kind::Text)
                continue;
            // When a column's name appears twice in the header, the first one counts.
            if (auto c = column_named(row.cells[i].text); c && positions_[*c] == npos)
                positions_[*c] = i;
        }
        std::string missing;
        for (int c = 0; c < column_count; ++c)
            if (positions_[c] == npos)
                missing += (missing.empty() ? "" : ", ") + std::string(column_caption[c]);
        if (missing.empty()) {
            reading_ = any_table_ = true;
            return;
        }
        // A workbook may hold other sheets (the product targets of an export): they are skipped.
        if (!workbook_)
            throw FileError("O cabeçalho (linha " + std::to_string(row.line) +
                            ") não tem a(s) coluna(s) " + missing +
                            "; esperado Filial;Loja;Data;Objetivo ou "
                            "CDFILIAL;CDLOJA;DTMETAVNDLOJ;VRMETAVNDLOJ.");
    }

    std::uint64_t order(std::size_t line) const {
        return (static_cast<std::uint64_t>(table_) << 40) | line;
    }

    // "linha N" of the table and line an order stands for.
    std::string where_line(std::uint64_t at) const {
        const std::string line = "linha " + std::to_string(at & 0xFFFFFFFFFFull);
        if (!workbook_)
            return line;
        // The table is taken from the order and not from table_name_, because this runs after the
        // last table has been read.
        return "planilha " + tables_[(at >> 40) - 1] + ", " + line;
    }

    std::string where_cell(const SheetRow& row, Column c) const {
        if (!workbook_)
            return "linha " + std::to_string(row.line);
        return "planilha " + table_name_ + ", célula " + column_letters(positions_[c]) +
               std::to_string(row.line);
    }

    void problem(std::uint64_t at, std::string where, std::string reason) {
        // Counted even when the text is not kept: the count decides whether the import fails, and
        // tells the report how many problems it leaves out.
        ++result_.problem_count;
        // Problems found while reading come in file order: once the limit is reached, later ones
        // would be cut anyway.
        if (problems_.size() < options_.problem_limit)
            problems_.push_back({at,
                                 {static_cast<std::size_t>(at & 0xFFFFFFFFFFull), std::move(where),
                                  std::move(reason)}});
    }

    const Cell& cell(const SheetRow& row, Column c) const {
        // Stands in for a cell the row is too short to have, so a missing cell is reported as a
        // blank one.
        static const Cell empty{};
        return positions_[c] < row.cells.size() ? row.cells[positions_[c]] : empty;
    }

    // Store, date and value are checked independently, so one reading of the file shows what is
    // wrong with each of them. Within the store check the first failure ends the chain, as a store
    // cannot be looked up in an unknown branch.
    void line(const SheetRow& row) {
        const std::uint64_t at = order(row.line);
        const std::size_t before = result_.problem_count;

        const Cell& branch_cell = cell(row, Branch);
        const Cell& store_cell = cell(row, Store);
        const std::string branch = code_text(branch_cell, 4);
        const std::string store = code_text(store_cell, 0);
        // Stays empty unless every earlier test of the chain passes and the catalogue knows the
        // store.
        std::optional<std::uint32_t> store_id;
        if (branch.empty()) {
            problem(at, where_cell(row, Branch), "Filial em branco.");
        } else if (!catalogue_.branch_exists(branch)) {
            problem(at, where_cell(row, Branch), "Filial " + quoted(branch) + " não cadastrada.");
        } else if (!catalogue_.may_write(branch)) {
            problem(at, where_cell(row, Branch),
                    "Sem permissão para gravar objetivos da filial " + branch + ".");
        } else if (store.empty()) {
            problem(at, where_cell(row, Store), "Loja em branco.");
        } else if (!(store_id = catalogue_.find_store(branch, store))) {
            problem(at, where_cell(row, Store),
                    "Loja " + quoted(store) + " não cadastrada na filial " + branch + ".");
        }

        Date date;
        bool have_date = false;
        const Cell& date_cell = cell(row, Day);
        if (date_cell.kind == Cell::Kind::Date) {
            date = date_cell.date;
            have_date = true;
        } else if (date_cell.kind == Cell::Kind::Empty) {
            problem(at, where_cell(row, Day), "Data em branco.");
        } else {
            // Reached by a cell of any kind but Date and Empty; its text must then be in one of
            // the two date forms.
            switch (detail::read_date(date_cell.text, date)) {
            case detail::DateReading::Ok:
                have_date = true;
                break;
            case detail::DateReading::Impossible:
                problem(at, where_cell(row, Day),
                        "Data inexistente: " + quoted(date_cell.text) + ".");
                break;
            case detail::DateReading::Malformed:
                problem(at, where_cell(row, Day),
                        "Data inválida: " + quoted(date_cell.text) +
                            " (use dd/mm/aaaa ou aaaa-mm-dd).");
                break;
            }
        }

        // Zero is accepted. A negative value stays set after its problem is noted, which is why
        // the sign is tested again below.
        std::optional<double> value;
        const Cell& value_cell = cell(row, Value);
        if (value_cell.kind == Cell::Kind::Number)
            value = value_cell.number;
        else if (value_cell.kind == Cell::Kind::Text)
            value = detail::read_number(value_cell.text);
        if (value_cell.kind == Cell::Kind::Empty)
            problem(at, where_cell(row, Value), "Objetivo em branco.");
        else if (!value)
            problem(at, where_cell(row, Value),
                    "Objetivo não numérico: " + quoted(value_cell.text) + ".");
        else if (*value < 0)
            problem(at, where_cell(row, Value), "Objetivo negativo: " + br_number(*value) + ".");

        // Without both a store and a date there is no key, so the line takes no part in the later
        // checks.
        if (!store_id || !have_date)
            return;
        const auto day =
            static_cast<std::int32_t>(std::chrono::sys_days(date).time_since_epoch().count());
        // The day passes through uint32_t so that a negative one, before 1970, does not spread its
        // sign bits over the store's half. Store 7 on 01/01/2026, day 20454, gives 7 * 2^32 +
        // 20454.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(*store_id) << 32) | static_cast<std::uint32_t>(day);
        // A store and day given twice is found once the file is read (check_repeated).
        seen_.push_back({key, at, value && *value >= 0 ? *value : std::nan("")});
        if (codes_.size() <= *store_id)
            codes_.resize(*store_id + 1);
        // Keeps the codes of the first line that names the store. Each key in seen_ thereby has
        // its codes here, which the messages of both later checks rely on.
        if (codes_[*store_id].first.empty())
            codes_[*store_id] = {branch, store};
        // Widens the span of days that check_stored() asks the catalogue for.
        first_ = std::min(first_, day);
        last_ = std::max(last_, day);
        // Compares the count and not the size of problems_, which stops growing at the limit. An
        // unchanged count also means that the value is present and not negative, so it can be read
        // without a test.
        if (result_.problem_count == before)
            result_.rows.push_back({*store_id, day, *value});
    }

    // A value as the screens show it: to the cent, so that a file saved again by a spreadsheet
    // program that rounds is not taken for a change.
    static long long cents(double v) { return std::llround(v * 100); }

    // Each line of a store and day that an earlier line already gave is a problem. The lines
    // are sorted by store and day, then by file order: a line's store and day is a record of
    // 24 bytes, where a hash table of them took more than twice as much.
    void check_repeated() {
        std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) {
            return a.key != b.key ? a.key < b.key : a.at < b.at;
        });
        struct Repeated {
            std::uint64_t at, key, first_at;
        };
        std::vector<Repeated> repeated;
        for (std::size_t i = 1, first = 0; i < seen_.size(); ++i) {
            if (seen_[i].key != seen_[first].key)
                first = i;
            else
                repeated.push_back({seen_[i].at, seen_[i].key, seen_[first].at});
        }
        // Only the first ones in file order are kept; the others are counted.
        std::sort(repeated.begin(), repeated.end(),
                  [](const Repeated& a, const Repeated& b) { return a.at < b.at; });
        std::size_t kept = 0;
        for (const Repeated& r : repeated) {
            ++result_.problem_count;
            if (kept++ >= options_.problem_limit)
                continue;
            const auto& [branch, store] = codes_[static_cast<std::uint32_t>(r.key >> 32)];
            // Turns the low half back into a signed day, undoing the cast made when the key was
            // built.
            const Date d = day_to_date(static_cast<std::int32_t>(r.key & 0xFFFFFFFFu));
            problems_.push_back(
                {r.at,
                 {static_cast<std::size_t>(r.at & 0xFFFFFFFFFFull), where_line(r.at),
                  "Loja " + store + " da filial " + branch + " e data " + br_date(d) +
                      " repetidas (já na " + where_line(r.first_at) + ")."}});
        }
    }

    // The first line of a store and day (seen_ sorted by check_repeated), or null.
    const Seen* first_seen(std::uint64_t key) const {
        // Equal keys are sorted by file order, so the lower bound lands on the earliest line with
        // that key.
        const auto it = std::lower_bound(seen_.begin(), seen_.end(), key,
                                         [](const Seen& s, std::uint64_t k) { return s.key < k; });
        return it != seen_.end() && it->key == key ? &*it : nullptr;
    }

    void check_stored() {
        // With no line noted, first_ and last_ still hold their starting values and make no span
        // of days to ask for.
        if (seen_.empty())
            return;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> taken; // (order, key)
        std::vector<std::uint64_t> unchanged;
        // The span covers every store, so the callback also gets targets the file does not mention
        // and passes over them. Each call that finds a line adds to a count or a list, so the
        // counts rest on one call per store and day.
        catalogue_.stored_targets(
            day_to_date(first_), day_to_date(last_), [&](std::uint32_t store, Date d, double v) {
                const auto day =
                    static_cast<std::int32_t>(std::chrono::sys_days(d).time_since_epoch().count());
                const std::uint64_t key =
                    (static_cast<std::uint64_t>(store) << 32) | static_cast<std::uint32_t>(day);
                const Seen* line = first_seen(key);
                if (!line)
                    return;
                // With 1500.254 in the file and 1500.25 stored, both give 150025 cents and count
                // as unchanged. NaN is ruled out first because llround gives no defined result for
                // it.
                if (!std::isnan(line->value) && !std::isnan(v) && cents(line->value) == cents(v))
                    unchanged.push_back(key);
                else if (options_.replace)
                    ++result_.changed_rows;
                else
                    taken.emplace_back(line->at, key);
            });
        if (!unchanged.empty()) {
            // Sorted for the binary search below, which drops the rows that would store the same
            // value again; what is left in the rows is new or changed.
            std::sort(unchanged.begin(), unchanged.end());
            std::erase_if(result_.rows, [&](const DailyRow& r) {
                return std::binary_search(unchanged.begin(), unchanged.end(),
                                          (static_cast<std::uint64_t>(r.store) << 32) |
                                              static_cast<std::uint32_t>(r.day));
            });
        }
        result_.unchanged_rows = unchanged.size();
        // Of 10 rows, 3 unchanged leave 7, and 2 changed among those make 5 new. The min keeps the
        // unsigned subtraction from wrapping when changed lines were refused and so have no row.
        result_.new_rows =
            result_.rows.size() - std::min(result_.rows.size(), result_.changed_rows);
        // The catalogue's order need not be the file's; sorting by line gives the messages to the
        // earliest ones.
        std::sort(taken.begin(), taken.end());
        std::size_t kept = 0;
        for (const auto& [at, key] : taken) {
            ++result_.problem_count;
            if (kept++ >= options_.problem_limit)
                continue;
            const std::uint32_t store = static_cast<std::uint32_t>(key >> 32);
            const Date d = day_to_date(static_cast<std::int32_t>(key & 0xFFFFFFFFu));
            // These keys were found in seen_, so codes_ has an entry for their store.
            problems_.push_back({at,
                                 {static_cast<std::size_t>(at & 0xFFFFFFFFFFull), where_line(at),
                                  "Já existe objetivo gravado para a loja " + codes_[store].second +
                                      " da filial " + codes_[store].first + " em " + br_date(d) +
                                      " (escolha substituir para gravar por cima)."}});
        }
    }

    // Marks a column the header does not have. Lines are read after all four are found, so it does
    // not reach cell() as a position.
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    const Catalogue& catalogue_;
    const ImportOptions& options_;
    const bool workbook_;
    DailyImport result_;
    std::vector<Located> problems_;
    std::vector<Seen> seen_; // in file order until check_repeated sorts it
    // By store number, for messages: the branch and store codes.
    std::vector<std::pair<std::string, std::string>> codes_;
    std::array<std::size_t, column_count> positions_{};
    std::size_t table_ = 0;
    std::string table_name_;
    std::vector<std::string> tables_;
    bool header_pending_ = false, reading_ = false, any_table_ = false;
    // Each starts at the far end of the range, so the first line noted sets both.
    std::int32_t first_ = std::numeric_limits<std::int32_t>::max();
    std::int32_t last_ = std::numeric_limits<std::int32_t>::min();
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A zip file (what an XLSX workbook is) starts with "PK\3\4"; a name ending in .xlsx is read as
// one too, so that a damaged workbook is reported as such rather than as a bad text.
bool is_workbook(const std::string& path) {
    // Opened just to look at the first bytes, and closed on return; the parser chosen afterwards
    // gets the path, not this handle.
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f)
        throw FileError("Não foi possível abrir o arquivo " + path + ": " +
                        detail::system_reason(errno));
    char magic[4] = {};
    // A file shorter than four bytes fails the length test, and its bytes are not compared.
    const bool zip = std::fread(magic, 1, 4, f.get()) == 4 && std::memcmp(magic, "PK\3\4", 4) == 0;
    const std::string name = lower(path);
    return zip || name.ends_with(".xlsx");
}

} // namespace

Date day_to_date(std::int32_t day) {
    // The inverse of the day count made in DailyReader: day 0 is 01/01/1970, and earlier days are
    // negative.
    return Date(std::chrono::sys_days(std::chrono::days(day)));
}

std::optional<Date> parse_date(std::string_view text) {
    Date d;
    // An impossible date and a malformed text both give nullopt here; the import tells them apart
    // in its messages.
    if (detail::read_date(text, d) != detail::DateReading::Ok)
        return std::nullopt;
    return d;
}

DailyImport read_daily_targets(const std::string& path, const Catalogue& catalogue,
                               const ImportOptions& options) {
    // Decides both the parser and the wording of messages: places in a workbook are named by sheet
    // and cell, those in a CSV by line alone.
    const bool workbook = is_workbook(path);
    DailyReader reader(catalogue, options, workbook);
    detail::BudgetMeter meter(options.budget);
    if (workbook)
        detail::read_xlsx(path, reader, meter);
    else
        detail::read_csv(path, reader, meter);
    // Reached when the whole file was parsed; a FileError from a parser goes straight to the
    // caller, and the problems gathered until then are lost with the reader.
    return reader.finish();
}

// One line of text per listed problem, and an empty string when there is none.
std::string problem_report(const DailyImport& result) {
    std::string out;
    for (const Problem& p : result.problems)
        out += p.where + ": " + p.reason + "\n";
    // With 250 problems counted and 100 listed, the last line speaks of 150 more.
    if (result.problem_count > result.problems.size())
        out += "… e mais " + std::to_string(result.problem_count - result.problems.size()) +
               " problema(s) não listado(s).\n";
    return out;
}

} // namespace objv::sheets
