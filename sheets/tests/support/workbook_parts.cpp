/*
 * Builds small XLSX packages and streams them into a zip through libzip. one_sheet_workbook puts
 * together the parts a reader follows from the workbook to its sheet, and write_zip gives each
 * part a Reader that libzip pulls bytes from through the callback. The pulling happens inside
 * zip_close, so the parts and their readers must live until it returns. zip_bytes goes through
 * write_zip and a temporary file to return the finished archive in memory.
 */
#include "workbook_parts.hpp"

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace objv::sheets::testing {

namespace {

// The reading position in a part, for libzip's source callback.
struct Reader {
    // Borrowed from the vector given to write_zip; the texts are read in place and not copied.
    const Part* part = nullptr;
    std::uint64_t at = 0; // bytes given so far
    zip_error_t error{};

    // The unpacked length, worked out without building the text: a head of 10 bytes, a piece of 4
    // repeated 3 times and a tail of 5 make 27.
    std::uint64_t size() const {
        return part->head.size() + part->repeated.size() * part->times + part->tail.size();
    }

    // Fills `out` from head, copies and tail as if they were one text, and returns 0 once all is
    // given, which libzip takes as the end. With a head of 10, a piece of 4 repeated 3 times and
    // room for 12, the first call gives the head and 2 bytes of the first copy; the next resumes
    // at offset (12 - 10) % 4 = 2.
    std::size_t read(char* out, std::size_t room) {
        std::size_t n = 0;
        const std::uint64_t body = part->repeated.size() * part->times;
        while (n < room && at < size()) {
            std::string_view from;
            std::uint64_t offset = 0;
            if (at < part->head.size()) {
                from = part->head;
                offset = at;
            } else if (at < part->head.size() + body) {
                from = part->repeated;
                // The modulo cannot divide by zero: an empty piece makes `body` 0, and this branch
                // is then not reached.
                offset = (at - part->head.size()) % part->repeated.size();
            } else {
                from = part->tail;
                offset = at - part->head.size() - body;
            }
            // Stops at the end of the current head, copy or tail. The offset lies inside `from`,
            // so each round takes at least one byte and the loop advances.
            const std::size_t take =
                std::min<std::size_t>(room - n, from.size() - static_cast<std::size_t>(offset));
            std::memcpy(out + n, from.data() + offset, take);
            n += take;
            at += take;
        }
        return n;
    }
};

zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto& r = *static_cast<Reader*>(state);
    switch (cmd) {
    // Rewinds, so that a source opened again gives its part from the start.
    case ZIP_SOURCE_OPEN:
        r.at = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return static_cast<zip_int64_t>(r.read(static_cast<char*>(data), len));
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = r.size();
        st->mtime = 0;
        // Tells libzip which fields to believe. The fixed time keeps the clock out of the entry.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&r.error, data, len);
    // Nothing to release: the Reader belongs to the vector in write_zip.
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
        return -1;
    }
}

// Drops an unfinished archive without writing it when write_zip throws.
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

std::vector<Part> one_sheet_workbook(Part sheet, std::optional<Part> shared_strings) {
    std::vector<Part> parts;
    parts.push_back(
        {.path = "[Content_Types].xml",
         .head =
             R"(<?xml version="1.0" encoding="UTF-8"?>)"
             R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"});
    // The sheet's r:id must match the rId1 relationship below, which leads to the sheet part.
    parts.push_back(
        {.path = "xl/workbook.xml",
         .head =
             R"(<?xml version="1.0" encoding="UTF-8"?>)"
             R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
             R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
             R"(<sheets><sheet name="Plan1" sheetId="1" r:id="rId1"/></sheets></workbook>)"});
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::string rels =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")" +
        rel + R"(worksheet" Target="worksheets/sheet1.xml"/>)";
    // The relationship and the part are added under the same condition, so neither appears without
    // the other.
    if (shared_strings)
        rels += R"(<Relationship Id="rId2" Type=")" + rel +
                R"(sharedStrings" Target="sharedStrings.xml"/>)";
    parts.push_back({.path = "xl/_rels/workbook.xml.rels", .head = rels + "</Relationships>"});
    sheet.path = "xl/worksheets/sheet1.xml";
    parts.push_back(std::move(sheet));
    if (shared_strings) {
        shared_strings->path = "xl/sharedStrings.xml";
        parts.push_back(std::move(*shared_strings));
    }
    return parts;
}

void write_zip(const std::string& path, const std::vector<Part>& parts) {
    int err = 0;
    std::unique_ptr<zip_t, ZipDiscard> z(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err));
    if (!z)
        throw std::runtime_error("cannot create " + path);
    // Sized once before the loop: libzip keeps the address of each element, and growing the vector
    // would move them.
    std::vector<Reader> readers(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        readers[i].part = &parts[i];
        zip_source_t* source = zip_source_function(z.get(), callback, &readers[i]);
        if (!source)
            throw std::runtime_error("cannot stream " + parts[i].path);
        const zip_int64_t index =
            zip_file_add(z.get(), parts[i].path.c_str(), source, ZIP_FL_ENC_UTF_8);
        // The archive owns the source only after a successful add, so a failed one is freed here.
        if (index < 0) {
            zip_source_free(source);
            throw std::runtime_error("cannot add " + parts[i].path);
        }
        zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // A failed close leaves the archive open, so its error text can still be read and `z` still
    // discards it.
    if (zip_close(z.get()) != 0)
        throw std::runtime_error("cannot write " + path + ": " + zip_strerror(z.get()));
    z.release(); // zip_close freed it
}

std::string zip_bytes(const std::vector<Part>& parts) {
    char tmpl[] = "/tmp/objv-workbook-XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd < 0)
        throw std::runtime_error("cannot create a temporary file");
    ::close(fd);
    write_zip(tmpl, parts);
    std::ifstream in(tmpl, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(tmpl);
    return bytes;
}

} // namespace objv::sheets::testing
