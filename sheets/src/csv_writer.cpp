/*
 * Builds the CSV text of daily or product targets in memory and hands it on in chunks, and writes
 * bytes to a file. The constructor puts the byte-order mark and the header in the buffer, each row
 * is appended behind them, and a buffer that has reached 64 KiB goes to the sink at the end of a
 * row. finish() must be called to hand over the rest and closes the writer to further rows. The
 * file half reports write errors by exception, the last of them in close().
 */
#include "objv/sheets/writers.hpp"

#include "cell_text.hpp"
#include "system_reason.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace objv::sheets {

namespace {

constexpr std::size_t flush_at = 64 * 1024;
constexpr std::string_view bom = "\xEF\xBB\xBF";

} // namespace

CsvWriter::CsvWriter(TargetKind kind, ByteSink sink) : sink_(std::move(sink)) {
    // The size is checked after a whole row, so the buffer runs a little past flush_at; the spare
    // room spares a reallocation for rows of ordinary length.
    buffer_.reserve(flush_at + 1024);
    buffer_.append(bom);
    if (kind == TargetKind::Daily)
        for (const char* h : daily_header)
            field(h);
    else
        for (const char* h : product_header)
            field(h);
    buffer_.pop_back(); // the separator after the last field
    buffer_.append("\r\n");
}

// Sends nothing: bytes still in the buffer reach the sink through flush() or finish().
CsvWriter::~CsvWriter() = default;

// Fields are quoted only when they hold a separator, a quote, a line break or outer blanks,
// which the codes of our tables normally do not.
void CsvWriter::field(std::string_view text) {
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: =1;2 is written
    // as "'=1;2".
    if (detail::needs_formula_guard(text)) {
        guarded_.assign(1, detail::formula_guard);
        guarded_.append(text);
        text = guarded_;
    }
    bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    for (char c : text)
        if (c == ';' || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    if (!quote) {
        buffer_.append(text);
    } else {
        buffer_.push_back('"');
        for (char c : text) {
            if (c == '"')
                buffer_.push_back('"');
            buffer_.push_back(c);
        }
        buffer_.push_back('"');
    }
    buffer_.push_back(';');
}

void CsvWriter::end_row() {
    // Overwrites the separator left by the last field, so each row must have ended with ";" before
    // this call.
    buffer_.back() = '\r';
    buffer_.push_back('\n');
    ++rows_;
    if (buffer_.size() >= flush_at) {
        sink_(buffer_);
        buffer_.clear();
    }
}

void CsvWriter::daily(std::string_view branch, std::string_view store, Date date, double value) {
    if (finished_)
        throw WriteError("linha escrita depois do fim do arquivo");
    field(branch);
    field(store);
    // Date and value skip field(): the decimal comma does not clash with ";", and a minus sign
    // must not get the apostrophe.
    detail::append_br_date(buffer_, date);
    buffer_.push_back(';');
    detail::append_br_number(buffer_, value);
    buffer_.push_back(';');
    end_row();
}

void CsvWriter::product(std::string_view branch, std::string_view store, Date date,
                        std::string_view product, double quantity) {
    if (finished_)
        throw WriteError("linha escrita depois do fim do arquivo");
    field(branch);
    field(store);
    detail::append_br_date(buffer_, date);
    buffer_.push_back(';');
    field(product);
    detail::append_br_number(buffer_, quantity);
    buffer_.push_back(';');
    end_row();
}

// Unlike finish(), leaves the writer open for more rows.
void CsvWriter::flush() {
    if (!buffer_.empty())
        sink_(buffer_);
    buffer_.clear();
}

void CsvWriter::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (!buffer_.empty())
        sink_(buffer_);
    buffer_.clear();
}

struct FileSink::Impl {
    std::string path;
    std::FILE* file = nullptr;
    // Closes a file that close() was not called for, for example while an exception unwinds; a
    // failure here goes unreported.
    ~Impl() {
        if (file)
            std::fclose(file);
    }
};

FileSink::FileSink(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->file = std::fopen(path.c_str(), "wb");
    if (!impl_->file)
        throw WriteError("Não foi possível criar o arquivo " + path + ": " +
                         detail::system_reason(errno));
}

FileSink::~FileSink() = default;

void FileSink::write(std::string_view bytes) {
    if (!impl_->file)
        throw WriteError("arquivo " + impl_->path + " já fechado");
    if (std::fwrite(bytes.data(), 1, bytes.size(), impl_->file) != bytes.size())
        throw WriteError("Falha ao gravar o arquivo " + impl_->path + ": " +
                         detail::system_reason(errno));
}

void FileSink::close() {
    if (!impl_->file)
        return;
    std::FILE* f = impl_->file;
    // Cleared before anything can throw, so that neither a second close() nor the destructor
    // closes the same file twice.
    impl_->file = nullptr;
    const bool flushed = std::fflush(f) == 0;
    // fclose may change errno, so the reason of a failed flush is kept aside.
    const int saved = errno;
    if (std::fclose(f) != 0 || !flushed)
        throw WriteError("Falha ao gravar o arquivo " + impl_->path + ": " +
                         detail::system_reason(flushed ? errno : saved));
}

} // namespace objv::sheets
