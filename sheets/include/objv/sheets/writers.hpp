// Writing targets as spreadsheet files, row by row, in constant memory.
//
// CsvWriter — the CSV a Brazilian spreadsheet opens without questions: UTF-8 with a byte-order
// mark, ";" between fields, decimal comma, dates "dd/mm/aaaa", the header row first, CRLF line
// ends. One kind of target per file.
//
// XlsxWriter — a workbook with one sheet per kind, typed cells (dates as dates, numbers as
// numbers with a thousands-and-decimals format that the spreadsheet shows in its own locale),
// a frozen bold header row and set column widths. Written in the library's constant-memory mode:
// rows of a sheet must come in order, which the writer guarantees by appending only.
#pragma once

#include "objv/sheets/targets.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace objv::sheets {

enum class TargetKind { Daily, Product };

// Where CSV bytes go: a file, an HTTP body. Called with blocks of about 64 KiB.
using ByteSink = std::function<void(std::string_view)>;

// A text that a spreadsheet would run as a formula ("=", "+", "-" or "@" first) is written
// with an apostrophe before it, which read_daily_targets takes away again.
class CsvWriter {
public:
    // Writes the byte-order mark and the kind's header row.
    CsvWriter(TargetKind kind, ByteSink sink);
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void daily(std::string_view branch, std::string_view store, Date date, double value);
    void product(std::string_view branch, std::string_view store, Date date,
                 std::string_view product, double quantity);
    // Hands the bytes written so far to the sink (a piece of a streamed body).
    void flush();
    // Hands the rest of the bytes to the sink. Rows added after it are an error.
    void finish();

    std::uint64_t rows() const { return rows_; }

private:
    void field(std::string_view text);
    void end_row();

    ByteSink sink_;
    std::string buffer_;
    std::string guarded_; // a text with the apostrophe that keeps it from running
    std::uint64_t rows_ = 0;
    bool finished_ = false;
};

// Sink writing to a file opened (truncated) at `path`; throws WriteError when it cannot.
class FileSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    void write(std::string_view bytes);
    // Flushes and closes; throws WriteError on a failed write (disk full).
    void close();
    ByteSink sink() {
        return [this](std::string_view b) { write(b); };
    }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class XlsxWriter {
public:
    // Creates the workbook at `path` (written by finish); the kinds asked for get their sheets
    // even when they receive no row. Throws WriteError.
    XlsxWriter(const std::string& path, bool with_daily, bool with_products);
    // Without finish, the half-written file is removed.
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    void daily(std::string_view branch, std::string_view store, Date date, double value);
    void product(std::string_view branch, std::string_view store, Date date,
                 std::string_view product, double quantity);
    // Writes the file. Throws WriteError.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace objv::sheets
