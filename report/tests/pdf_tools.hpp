// Reading generated PDFs back with poppler's tools, as a person's viewer would see them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace objv::report::test {

// A private folder under /tmp, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The text of the PDF as `pdftotext -layout` reads it.
std::string pdf_text(const std::filesystem::path& pdf);
// The page count `pdfinfo` reports.
int pdf_pages(const std::filesystem::path& pdf);

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // row by row
    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const;
};
// One page rendered by `pdftoppm` at `dpi`.
Image pdf_page_image(const std::filesystem::path& pdf, int page, int dpi);

// True when some line of `text` holds both pieces.
bool same_line(const std::string& text, const std::string& a, const std::string& b);

} // namespace objv::report::test
