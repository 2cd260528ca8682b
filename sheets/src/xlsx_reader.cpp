// Workbooks read as a stream: the zip entries are inflated block by block into an XML push
// parser, so a sheet of a million rows needs no more memory than one row (plus the shared
// strings, which the sheets index into).
#include "cell_text.hpp"
#include "sheet_rows.hpp"

#include <expat.h>
#include <zip.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace objv::sheets::detail {

namespace {

// What one shared text costs besides its characters: the string in the table (whose capacity
// may be twice its size) and the heap block of a long one.
constexpr std::size_t shared_string_overhead = 2 * sizeof(std::string) + 16;
// The longest text a spreadsheet cell holds is 32,767 characters.
constexpr std::size_t max_cell_bytes = 4 * 32767;

// The archive is opened read-only, so it is discarded rather than closed with a write.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct ParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

[[noreturn]] void corrupt(const std::string& detail) {
    throw FileError("O arquivo XLSX está incompleto ou corrompido (" + detail + ").");
}

// Elements and attributes by local name: the parser splits "namespace|name".
std::string_view local(const XML_Char* name) {
    // The last bar counts: "ns|row" gives "row", and a name without a namespace comes back whole.
    // The result points into the given name, so it lasts no longer than that.
    std::string_view s(name);
    auto bar = s.rfind('|');
    return bar == std::string_view::npos ? s : s.substr(bar + 1);
}

// The list alternates names and values and ends with a null pointer. Prefixes are ignored, so "id"
// finds the relationship id of a sheet but not its "sheetId".
const XML_Char* attr(const XML_Char** atts, std::string_view name) {
    for (; *atts; atts += 2)
        if (local(atts[0]) == name)
            return atts[1];
    return nullptr;
}

// Receives the events of one XML part in document order. The parser may split one text into
// several calls of text(), so a handler has to append the pieces, not replace what it has.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const XML_Char** atts) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
};

// Holds the open archive for all parts. Each parse() call opens its own entry and parser, while
// the meter keeps adding up across calls.
class Workbook {
public:
    Workbook(const std::string& path, BudgetMeter& meter) : meter_(meter) {
        int err = 0;
        zip_.reset(zip_open(path.c_str(), ZIP_RDONLY, &err));
        if (!zip_) {
            if (err == ZIP_ER_NOZIP || err == ZIP_ER_INCONS)
                corrupt("não é um arquivo zip completo");
            zip_error_t ze;
            zip_error_init_with_code(&ze, err);
            // Copied before zip_error_fini, which frees the message.
            std::string why = zip_error_strerror(&ze);
            zip_error_fini(&ze);
            throw FileError("Não foi possível abrir o arquivo " + path + ": " + why);
        }
    }

    bool has(const std::string& entry) const {
        return zip_name_locate(zip_.get(), entry.c_str(), 0) >= 0;
    }

    // Streams one entry through the handler; every byte unpacked is charged, and with
    // `charge_elements` every element too (as a cell: the parts besides the sheets hold a few
    // hundred in a real workbook).
    void parse(const std::string& entry, XmlHandler& handler, bool charge_elements = true) {
        zip_int64_t index = zip_name_locate(zip_.get(), entry.c_str(), 0);
        if (index < 0)
            corrupt("falta " + entry);
        std::unique_ptr<zip_file_t, ZipFileCloser> file(
            zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(index), 0));
        if (!file)
            corrupt(entry + ": " + zip_strerror(zip_.get()));
        // The separator must be the one that local() splits on.
        std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS(nullptr, '|'));
        // Expat takes plain function pointers, so its callbacks cannot capture; what they need
        // travels through this struct, which stays on the stack until parsing is over.
        struct Target {
            XmlHandler& handler;
            BudgetMeter* meter; // null: the handler charges its own elements
        } target{handler, charge_elements ? &meter_ : nullptr};
        XML_SetUserData(parser.get(), &target);
        XML_SetElementHandler(
            parser.get(),
            [](void* t, const XML_Char* name, const XML_Char** atts) {
                auto& to = *static_cast<Target*>(t);
                if (to.meter)
                    to.meter->cell();
                to.handler.start(local(name), atts);
            },
            [](void* t, const XML_Char* name) {
                static_cast<Target*>(t)->handler.end(local(name));
            });
        XML_SetCharacterDataHandler(parser.get(), [](void* t, const XML_Char* s, int len) {
            static_cast<Target*>(t)->handler.text(
                std::string_view(s, static_cast<std::size_t>(len)));
        });
        std::vector<char> block(256 * 1024);
        // The loop also hands the parser the empty read at the end, marked as final. Without that
        // call, an entry that stops in the middle of an element would pass as complete.
        for (;;) {
            zip_int64_t n = zip_fread(file.get(), block.data(), block.size());
            if (n < 0)
                corrupt(entry + ": " + zip_file_strerror(file.get()));
            // Charged before parsing, so the budget is applied to a block before its content
            // reaches the handler.
            meter_.inflated(static_cast<std::size_t>(n));
            if (XML_Parse(parser.get(), block.data(), static_cast<int>(n), n == 0) ==
                XML_STATUS_ERROR)
                corrupt(entry + ", linha " +
                        std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                        XML_ErrorString(XML_GetErrorCode(parser.get())));
            if (n == 0)
                break;
        }
    }

private:
    std::unique_ptr<zip_t, ZipCloser> zip_;
    BudgetMeter& meter_;
};

// A path inside the zip for a relationship target of the workbook part "xl/workbook.xml".
std::string part_path(std::string_view target) {
    // Targets are relative to "xl/" unless they start with a slash: "worksheets/a.xml" gives
    // "xl/worksheets/a.xml", "/xl/a.xml" gives "xl/a.xml" and "../b/a.xml" gives "b/a.xml". The
    // base is one level deep, so further "../" steps are just dropped.
    if (!target.empty() && target.front() == '/')
        return std::string(target.substr(1));
    std::string base = "xl/";
    while (target.substr(0, 3) == "../") {
        target.remove_prefix(3);
        base.clear();
    }
    return base + std::string(target);
}

struct SheetRef {
    std::string name;
    // The relationship id, looked up in Relationships::targets to find the sheet's part.
    std::string rel;
};

// Collects the sheets in the order the workbook lists them, which is the order read_xlsx delivers
// them in. An entry without name or id is passed over.
class WorkbookParts : public XmlHandler {
public:
    std::vector<SheetRef> sheets;
    void start(std::string_view name, const XML_Char** atts) override {
        if (name != "sheet")
            return;
        const XML_Char* n = attr(atts, "name");
        const XML_Char* id = attr(atts, "id");
        if (n && id)
            sheets.push_back({n, id});
    }
    void end(std::string_view) override {}
};

class Relationships : public XmlHandler {
public:
    std::unordered_map<std::string, std::string> targets; // id -> part path
    std::string shared_strings, styles;
    void start(std::string_view name, const XML_Char** atts) override {
        if (name != "Relationship")
            return;
        const XML_Char* id = attr(atts, "Id");
        const XML_Char* target = attr(atts, "Target");
        const XML_Char* type = attr(atts, "Type");
        if (!id || !target)
            return;
        std::string path = part_path(target);
        std::string_view t = type ? type : "";
        // Only the end of the type is compared, so the namespace in front of it may vary.
        if (t.ends_with("/sharedStrings"))
            shared_strings = path;
        else if (t.ends_with("/styles"))
            styles = path;
        // The path is moved last, after the copies above have been made.
        targets[id] = std::move(path);
    }
    void end(std::string_view) override {}
};

// A number format shows a date when its code has a day or year part outside quotes, brackets
// (colours, conditions) and escaped characters.
bool is_date_code(std::string_view code) {
    // The flags say what surrounds the current character. "dd/mm/yyyy" is a date at its first
    // letter; "[Red]0.00" is not, as its d is in brackets. A pure time such as "h:mm" has no day
    // or year and gives false.
    bool quoted = false, bracket = false, escaped = false;
    for (char c : code) {
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (quoted) {
            quoted = c != '"';
        } else if (bracket) {
            bracket = c != ']';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracket = true;
        } else if (c == 'd' || c == 'D' || c == 'y' || c == 'Y') {
            return true;
        }
    }
    return false;
}

// Built-in formats are known by id and need no format code in the file, so is_date_code cannot be
// relied on to recognise them.
bool is_builtin_date_format(unsigned id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// Answers, for the style index of a cell, whether its number is a date. The custom formats have to
// be read before the cell styles that name them, which is the order of a styles part.
class Styles : public XmlHandler {
public:
    std::vector<bool> date_style; // by cell style index ("s" attribute)
    void start(std::string_view name, const XML_Char** atts) override {
        if (name == "numFmt") {
            const XML_Char* id = attr(atts, "numFmtId");
            const XML_Char* code = attr(atts, "formatCode");
            if (id && code && is_date_code(code))
                date_formats_.insert(static_cast<unsigned>(std::strtoul(id, nullptr, 10)));
        } else if (name == "cellXfs") {
            in_cell_xfs_ = true;
        } else if (name == "xf" && in_cell_xfs_) {
            const XML_Char* id = attr(atts, "numFmtId");
            unsigned n = id ? static_cast<unsigned>(std::strtoul(id, nullptr, 10)) : 0;
            // One value is added per entry, date or not, to keep the indexes aligned. A missing
            // format id counts as 0, which is no date unless the file defines it as one.
            date_style.push_back(is_builtin_date_format(n) || date_formats_.count(n) > 0);
        }
    }
    void end(std::string_view name) override {
        if (name == "cellXfs")
            in_cell_xfs_ = false;
    }

private:
    std::unordered_set<unsigned> date_formats_;
    bool in_cell_xfs_ = false;
};

// The text of <t> elements of each <si>, leaving out phonetic runs (<rPh>).
class SharedStrings : public XmlHandler {
public:
    explicit SharedStrings(BudgetMeter& meter) : meter_(meter) {}
    std::vector<std::string> strings;
    void start(std::string_view name, const XML_Char**) override {
        if (name == "si") {
            meter_.shared(shared_string_overhead);
            // Added even if no text follows: cells refer to strings by position, so a dropped
            // empty one would shift all later ones.
            strings.emplace_back();
        } else if (name == "t" && phonetic_ == 0)
            in_t_ = true;
        else if (name == "rPh")
            ++phonetic_;
    }
    void end(std::string_view name) override {
        if (name == "t")
            in_t_ = false;
        else if (name == "rPh")
            --phonetic_;
    }
    // Appends, because a string with mixed formatting is spread over several t elements: "Lo" and
    // "ja" become "Loja". Each piece is charged before it is stored.
    void text(std::string_view s) override {
        if (!in_t_ || strings.empty())
            return;
        meter_.shared(s.size());
        strings.back().append(s);
    }

private:
    BudgetMeter& meter_;
    bool in_t_ = false;
    int phonetic_ = 0;
};

// "C7" -> column 2; -1 when the reference has no letters.
long column_of(std::string_view ref) {
    long col = 0;
    std::size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
        // Letters are digits 1 to 26 in base 26: "AB12" gives 1 * 26 + 2 = 28, so column 27
        // counted from 0. The limit inside the loop also stops a long run of letters from
        // overflowing.
        col = col * 26 + (ref[i] - 'A' + 1);
        if (col > 16384)
            return -1;
    }
    return i == 0 ? -1 : col - 1;
}

// Builds one row at a time: the start of a cell notes its place, type and style, text() gathers
// its value, the end of the cell converts it and the end of the row delivers it. The row object is
// reused, so a sink must copy what it wants to keep.
class SheetData : public XmlHandler {
public:
    SheetData(RowSink& sink, const std::vector<std::string>& shared, const std::vector<bool>& dates,
              BudgetMeter& meter)
        : sink_(sink), shared_(shared), dates_(dates), meter_(meter) {}

    void start(std::string_view name, const XML_Char** atts) override {
        if (name == "row") {
            meter_.row();
            const XML_Char* r = attr(atts, "r");
            // The row number is optional in the file; without it the row follows the previous one,
            // and the first is 1.
            row_.line = r ? std::strtoul(r, nullptr, 10) : row_.line + 1;
            row_.cells.clear();
            next_col_ = 0;
        } else if (name == "c") {
            meter_.cell();
            const XML_Char* r = attr(atts, "r");
            long col = r ? column_of(r) : -1;
            // A cell without a usable reference goes right after the one before it.
            col_ = col >= 0 ? static_cast<std::size_t>(col) : next_col_;
            next_col_ = col_ + 1;
            const XML_Char* t = attr(atts, "t");
            // A cell without a type attribute is a number.
            type_ = t ? t : "n";
            const XML_Char* s = attr(atts, "s");
            style_ = s ? std::strtoul(s, nullptr, 10) : 0;
            value_.clear();
            has_value_ = false;
        } else if (name == "v" || (name == "t" && in_is_)) {
            // A t element counts only within an inline string; elsewhere its text is ignored.
            collecting_ = true;
            has_value_ = true;
        } else if (name == "is") {
            in_is_ = true;
        }
    }

    void end(std::string_view name) override {
        if (name == "v" || name == "t") {
            collecting_ = false;
        } else if (name == "is") {
            in_is_ = false;
        } else if (name == "c") {
            finish_cell();
        } else if (name == "row") {
            // Rows whose cells are all empty, such as rows with formatting alone, are not
            // delivered. The others keep their own number, so messages still point to the right
            // row.
            bool blank = true;
            for (const Cell& c : row_.cells)
                blank = blank && c.kind == Cell::Kind::Empty;
            if (!blank)
                sink_.row(row_);
        }
    }

    void text(std::string_view s) override {
        if (!collecting_)
            return;
        // Tested before appending, so value_ stays within 4 * 32767 = 131068 bytes however many
        // pieces arrive.
        if (value_.size() + s.size() > max_cell_bytes)
            throw FileError("A linha " + std::to_string(row_.line) +
                            " tem uma célula com texto longo demais.");
        value_.append(s);
    }

private:
    void finish_cell() {
        // A cell without a value leaves its place Empty. The column test also bounds the resize
        // below to max_columns cells.
        if (!has_value_ || col_ >= max_columns)
            return;
        // Skipped columns are filled with Empty cells: a row holding A and D alone gets four, so
        // the index stays the column number.
        if (row_.cells.size() <= col_)
            row_.cells.resize(col_ + 1);
        Cell& cell = row_.cells[col_];
        cell.text.clear();
        if (type_ == "s") {
            char* endp = nullptr;
            unsigned long i = std::strtoul(value_.c_str(), &endp, 10);
            // The whole value must be an index into the table: "12x", an empty value or a number
            // past the end means a broken file, not a blank cell.
            if (value_.empty() || *endp != '\0' || i >= shared_.size())
                corrupt("célula com texto compartilhado inexistente");
            set_text(cell, shared_[i]);
        } else if (type_ == "n") {
            auto v = read_number(value_);
            if (!v) {
                set_text(cell, value_);
                return;
            }
            // The raw text is kept for dates too, so a reader can quote it or use it when the
            // number does not fit.
            cell.text = value_;
            cell.number = *v;
            cell.kind = Cell::Kind::Number;
            // A style outside the table, or a workbook without styles, leaves the cell a Number,
            // as does a serial that from_serial refuses.
            if (style_ < dates_.size() && dates_[style_]) {
                if (auto d = from_serial(*v)) {
                    cell.kind = Cell::Kind::Date;
                    cell.date = *d;
                }
            }
        } else { // inlineStr, str (a formula's text), b, e, d (an ISO date)
            set_text(cell, value_);
        }
    }

    // Trims first, so a cell holding only blanks is Empty and does not keep a row from being
    // blank.
    static void set_text(Cell& cell, std::string_view t) {
        t = trim(t);
        cell.kind = t.empty() ? Cell::Kind::Empty : Cell::Kind::Text;
        cell.text.assign(t);
    }

    RowSink& sink_;
    // The strings and date styles belong to read_xlsx and must outlive this handler.
    const std::vector<std::string>& shared_;
    const std::vector<bool>& dates_;
    BudgetMeter& meter_;
    SheetRow row_;
    std::size_t col_ = 0, next_col_ = 0;
    std::string type_;
    unsigned long style_ = 0;
    std::string value_;
    bool has_value_ = false, collecting_ = false, in_is_ = false;
};

} // namespace

// The order follows the references: the workbook names sheets by relationship id, the
// relationships give the paths, and sheet cells index into styles and shared strings, so those two
// are read before the first sheet.
void read_xlsx(const std::string& path, RowSink& sink, BudgetMeter& meter) {
    Workbook book(path, meter);
    if (!book.has("xl/workbook.xml"))
        throw FileError("O arquivo não é uma planilha XLSX (falta xl/workbook.xml).");
    WorkbookParts parts;
    book.parse("xl/workbook.xml", parts);
    Relationships rels;
    book.parse("xl/_rels/workbook.xml.rels", rels);
    Styles styles;
    // Styles are optional; without them dates arrive as plain numbers.
    if (!rels.styles.empty() && book.has(rels.styles))
        book.parse(rels.styles, styles);
    SharedStrings shared(meter);
    // Element charging is off because SharedStrings charges its own strings by size.
    if (!rels.shared_strings.empty() && book.has(rels.shared_strings))
        book.parse(rels.shared_strings, shared, false);
    for (const SheetRef& s : parts.sheets) {
        auto it = rels.targets.find(s.rel);
        if (it == rels.targets.end())
            corrupt("planilha " + s.name + " sem conteúdo");
        // Announced before its rows, so the sink knows that the next row starts a new table.
        sink.table(s.name);
        // A new handler per sheet starts the row count afresh. Its parse runs without element
        // charging because SheetData charges rows and cells itself, and a cell would otherwise be
        // paid for twice.
        SheetData data(sink, shared.strings, styles.date_style, meter);
        book.parse(it->second, data, false);
    }
}

} // namespace objv::sheets::detail
