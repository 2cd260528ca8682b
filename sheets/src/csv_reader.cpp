// CSV in either common form: ";" or "," between fields (the header line decides), fields quoted
// with '"' when they must be, lines ended by CRLF, LF or CR, an optional byte-order mark.
#include "cell_text.hpp"
#include "sheet_rows.hpp"
#include "system_reason.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace objv::sheets::detail {

namespace {

// unique_ptr calls this for a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads one byte at a time and keeps its whole state in members, so a field, a doubled quote or a
// CRLF may be split between two calls of feed(). The separator must be set before the first
// feed(), and end() must follow the last one.
class CsvParser {
public:
    CsvParser(RowSink& sink, BudgetMeter& meter) : sink_(sink), meter_(meter) {
        row_.cells.reserve(8);
    }

    void feed(std::string_view block) {
        for (char c : block)
            step(c);
    }

    // Closes a last record that has no line break after it. After a final line break the field and
    // the row are empty, so no extra record arises; after_quote_ covers a last line that is just
    // an empty quoted field.
    void end() {
        if (in_quotes_)
            throw FileError("Aspas sem fechamento a partir da linha " +
                            std::to_string(record_line_) + ".");
        if (!field_.empty() || !row_.cells.empty() || after_quote_)
            end_record();
    }

    void set_separator(char sep) { sep_ = sep; }

private:
    void step(char c) {
        if (c == '\0')
            throw FileError("O arquivo não é um texto CSV: há bytes binários na linha " +
                            std::to_string(line_) + ".");
        // The CR has already ended the record and counted the line, so the LF of a CRLF is dropped
        // here before it can count as an empty line.
        if (after_cr_) {
            after_cr_ = false;
            if (c == '\n')
                return;
        }
        // The count runs across quoted line breaks too, so a quote left open stops here instead of
        // gathering the rest of a large file in field_.
        if (++record_bytes_ > max_line_bytes)
            throw FileError("A linha " + std::to_string(record_line_) + " tem mais de " +
                            std::to_string(max_line_bytes) +
                            " bytes; o arquivo não parece um CSV de objetivos.");
        if (in_quotes_) {
            if (c == '"') {
                // This quote may close the field or be the first of a doubled pair; the next byte
                // decides. Thus "a""b" in quotes gives a"b.
                in_quotes_ = false;
                after_quote_ = true;
            } else {
                if (c == '\n' || c == '\r')
                    ++line_;
                field_.push_back(c);
            }
            return;
        }
        if (after_quote_ && c == '"') { // "" inside a quoted field
            after_quote_ = false;
            in_quotes_ = true;
            field_.push_back('"');
            return;
        }
        if (c == sep_) {
            end_field();
        } else if (c == '\n' || c == '\r') {
            after_cr_ = c == '\r';
            end_record();
            ++line_;
        } else if (c == '"' && field_.empty() && !after_quote_) {
            in_quotes_ = true;
        } else {
            // A quote in the middle of an unquoted field lands here and stays as text.
            field_.push_back(c);
        }
    }

    void end_field() {
        meter_.cell();
        if (!valid_utf8(field_))
            throw FileError("O arquivo não está em UTF-8 (linha " + std::to_string(record_line_) +
                            "); salve-o como CSV UTF-8.");
        after_quote_ = false;
        // Columns past the limit still count in the meter and must still be UTF-8, but are not
        // kept. A blank field within the limit keeps its cell, of kind Empty, so that later cells
        // stay under their headers.
        if (row_.cells.size() < max_columns) {
            Cell& cell = row_.cells.emplace_back();
            // What our own export wrote to keep a text from running as a formula.
            const std::string_view t = without_formula_guard(trim(field_));
            if (!t.empty()) {
                cell.kind = Cell::Kind::Text;
                cell.text.assign(t);
            }
        }
        field_.clear();
    }

    void end_record() {
        meter_.row();
        end_field();
        row_.line = record_line_;
        bool blank = true;
        for (const Cell& c : row_.cells)
            blank = blank && c.kind == Cell::Kind::Empty;
        // A row with no text in any cell is not passed on, yet its line is counted, so the numbers
        // in messages match the file.
        if (!blank)
            sink_.row(row_);
        row_.cells.clear();
        record_bytes_ = 0;
        record_line_ = line_ + 1;
    }

    RowSink& sink_;
    BudgetMeter& meter_;
    char sep_ = ';';
    SheetRow row_;
    std::string field_;
    std::size_t line_ = 1;        // the physical line being read
    std::size_t record_line_ = 1; // where the current record began
    std::size_t record_bytes_ = 0;
    bool in_quotes_ = false;
    bool after_quote_ = false;
    bool after_cr_ = false;
};

// ";" when the first line has one outside quotes, else "," when it has one, else ";".
char separator_of(std::string_view start) {
    bool quoted = false;
    bool comma = false;
    for (char c : start) {
        // A doubled quote flips the flag twice and so changes nothing. For a header "a;b",c the
        // ";" is inside quotes and the answer is ",".
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ';')
            return ';';
        else if (!quoted && c == ',')
            comma = true;
    }
    return comma ? ',' : ';';
}

} // namespace

void read_csv(const std::string& path, RowSink& sink, BudgetMeter& meter) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw FileError("Não foi possível abrir o arquivo " + path + ": " + system_reason(errno));
    std::string block(1 << 20, '\0');
    CsvParser parser(sink, meter);
    // A CSV is one table without a name; announcing it first makes the sink take the first row as
    // its header.
    sink.table("");
    bool first = true;
    for (;;) {
        std::size_t n = std::fread(block.data(), 1, block.size(), file.get());
        if (n == 0) {
            if (std::ferror(file.get()))
                throw FileError("Falha ao ler o arquivo " + path + ": " + system_reason(errno));
            break;
        }
        std::string_view data(block.data(), n);
        if (first) {
            first = false;
            // Left in place, the mark would become part of the first header name, which would then
            // match no column.
            if (data.substr(0, 3) == "\xEF\xBB\xBF")
                data.remove_prefix(3);
            parser.set_separator(separator_of(data));
        }
        parser.feed(data);
    }
    parser.end();
}

} // namespace objv::sheets::detail
