/*
 * Writes daily and product rows to an .xlsx file through the C interface of libxlsxwriter. Each
 * call to daily or product takes the next row of its own kind of sheet from the shared Impl, which
 * opens a sheet when the first row arrives and another when the current one is full. The workbook
 * runs in constant-memory mode, so the rows of a sheet must be written in ascending order. finish
 * must come last to produce the file; a writer destroyed before that removes the file at its path.
 * Library error codes become WriteError.
 */
#include "objv/sheets/writers.hpp"

#include "cell_text.hpp"

#include <xlsxwriter.h>

#include <cstdio>
#include <string>

namespace objv::sheets {

namespace {

// The last row index a sheet holds (1,048,576 rows, the header included).
constexpr lxw_row_t last_row = 1048575;

void check(lxw_error err, const char* what) {
    if (err != LXW_NO_ERROR)
        throw WriteError(std::string("Falha ao gravar a planilha (") + what +
                         "): " + lxw_strerror(err));
}

// ws stays null until a first row or finish opens the sheet, then points at the newest one of the
// kind; the workbook owns them all.
struct Sheet {
    const char* base_name = nullptr;
    const char* const* header = nullptr;
    std::size_t columns = 0;
    lxw_worksheet* ws = nullptr;
    lxw_row_t row = 0; // the next row to write
    int count = 0;     // sheets of this kind so far
};

} // namespace

struct XlsxWriter::Impl {
    std::string path;
    lxw_workbook* wb = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* date = nullptr;
    lxw_format* money = nullptr;
    lxw_format* quantity = nullptr;
    Sheet daily{daily_sheet, daily_header, 4};
    Sheet product{product_sheet, product_header, 5};
    bool with_daily = false, with_products = false;
    std::string text; // NUL-terminated copies for the C interface

    // A non-null wb means finish never got as far as closing, so the workbook is dropped and the
    // path removed. If workbook_new_opt fails, wb is still null and nothing is deleted.
    ~Impl() {
        if (wb) {
            lxw_workbook_free(wb);
            std::remove(path.c_str());
        }
    }

    // A new sheet of the kind, with widths, header and frozen header row. Widths are set before
    // any row: in constant-memory mode the column block is written with the first row.
    void open_sheet(Sheet& s) {
        ++s.count;
        std::string name = s.base_name;
        // The first sheet keeps the plain name and the second gets " (2)", because sheet names
        // must be unique within a workbook.
        if (s.count > 1)
            name += " (" + std::to_string(s.count) + ")";
        s.ws = workbook_add_worksheet(wb, name.c_str());
        if (!s.ws)
            throw WriteError("Falha ao criar a planilha " + name);
        // The kind is told by address, so s must be the Impl member itself, not a copy.
        const bool is_daily = &s == &daily;
        check(worksheet_set_column(s.ws, 0, 0, 8, nullptr), "largura");
        check(worksheet_set_column(s.ws, 1, 1, 10, nullptr), "largura");
        check(worksheet_set_column(s.ws, 2, 2, 12, date), "largura");
        if (is_daily) {
            check(worksheet_set_column(s.ws, 3, 3, 16, money), "largura");
        } else {
            check(worksheet_set_column(s.ws, 3, 3, 12, nullptr), "largura");
            check(worksheet_set_column(s.ws, 4, 4, 14, quantity), "largura");
        }
        worksheet_freeze_panes(s.ws, 1, 0);
        for (std::size_t c = 0; c < s.columns; ++c)
            check(worksheet_write_string(s.ws, 0, static_cast<lxw_col_t>(c), s.header[c], bold),
                  "cabeçalho");
        s.row = 1;
    }

    // After row 1048575 is handed out, s.row is 1048576, so the next call opens a new sheet and
    // returns 1, just below its header.
    lxw_row_t next_row(Sheet& s) {
        if (!s.ws || s.row > last_row)
            open_sheet(s);
        return s.row++;
    }

    // The view need not end in NUL, hence the copy into text, whose buffer is reused from cell to
    // cell.
    void string(Sheet& s, lxw_row_t r, lxw_col_t c, std::string_view v) {
        text.assign(v);
        check(worksheet_write_string(s.ws, r, c, text.c_str(), nullptr), "texto");
    }
};

XlsxWriter::XlsxWriter(const std::string& path, bool with_daily, bool with_products)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->with_daily = with_daily;
    impl_->with_products = with_products;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    impl_->wb = workbook_new_opt(path.c_str(), &options);
    if (!impl_->wb)
        throw WriteError("Não foi possível criar a planilha " + path);
    impl_->bold = workbook_add_format(impl_->wb);
    format_set_bold(impl_->bold);
    impl_->date = workbook_add_format(impl_->wb);
    format_set_num_format(impl_->date, "dd/mm/yyyy");
    impl_->money = workbook_add_format(impl_->wb);
    format_set_num_format(impl_->money, "#,##0.00");
    impl_->quantity = workbook_add_format(impl_->wb);
    format_set_num_format(impl_->quantity, "#,##0.###");
}

XlsxWriter::~XlsxWriter() = default;

void XlsxWriter::daily(std::string_view branch, std::string_view store, Date date, double value) {
    Impl& m = *impl_;
    Sheet& s = m.daily;
    // This must come before s.ws is used, since it may put a new sheet there.
    const lxw_row_t r = m.next_row(s);
    m.string(s, r, 0, branch);
    m.string(s, r, 1, store);
    check(worksheet_write_number(s.ws, r, 2, detail::to_serial(date), m.date), "data");
    check(worksheet_write_number(s.ws, r, 3, value, m.money), "objetivo");
}

void XlsxWriter::product(std::string_view branch, std::string_view store, Date date,
                         std::string_view product, double quantity) {
    Impl& m = *impl_;
    Sheet& s = m.product;
    const lxw_row_t r = m.next_row(s);
    m.string(s, r, 0, branch);
    m.string(s, r, 1, store);
    check(worksheet_write_number(s.ws, r, 2, detail::to_serial(date), m.date), "data");
    m.string(s, r, 3, product);
    check(worksheet_write_number(s.ws, r, 4, quantity, m.quantity), "quantidade");
}

void XlsxWriter::finish() {
    Impl& m = *impl_;
    if (!m.wb)
        return;
    // A requested kind that received no rows still gets a sheet with its header.
    if (m.with_daily && !m.daily.ws)
        m.open_sheet(m.daily);
    if (m.with_products && !m.product.ws)
        m.open_sheet(m.product);
    lxw_workbook* wb = m.wb;
    m.wb = nullptr; // workbook_close frees it, whatever it returns
    lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        // With wb already null the destructor no longer removes the file, so a failed close does
        // it here before check throws.
        std::remove(m.path.c_str());
        check(err, "fechamento");
    }
}

} // namespace objv::sheets
