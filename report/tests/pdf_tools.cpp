/*
 * Lets tests look at a finished PDF through Poppler's command-line tools. Each reader quotes the
 * path, builds a command and hands it to one shared runner; text and page count are parsed from
 * the tool's output, while a page image is read from the file the tool writes beside the PDF. A
 * PDF kept in a TempDir therefore has its images removed along with it.
 */
#include "pdf_tools.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace objv::report::test {

namespace {

// Collects standard output until the pipe ends. The exit status is not looked at, so callers
// notice a failed tool by its output, as pdf_pages does with -1.
std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    return out;
}

std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

} // namespace

TempDir::TempDir() {
    std::string pattern = "/tmp/objv-report-XXXXXX";
    // mkdtemp overwrites the X's in place, so afterwards the pattern itself is the folder's path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string pdf_text(const std::filesystem::path& pdf) {
    return run("pdftotext -layout -enc UTF-8 " + quoted(pdf) + " -");
}

int pdf_pages(const std::filesystem::path& pdf) {
    std::istringstream info(run("pdfinfo " + quoted(pdf)));
    for (std::string line; std::getline(info, line);)
        if (line.rfind("Pages:", 0) == 0)
            return std::stoi(line.substr(6));
    return -1;
}

Image::Pixel Image::at(int x, int y) const {
    // Three bytes per pixel and no padding between rows: in an image 10 wide, pixel (3, 2) starts
    // at (2 * 10 + 3) * 3 = 69. The caller keeps x and y inside the image.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Image pdf_page_image(const std::filesystem::path& pdf, int page, int dpi) {
    // pdftoppm adds ".ppm" itself, and -singlefile keeps it from adding a page number, so the name
    // opened below is known in advance.
    const auto prefix = pdf.parent_path() / ("page-" + std::to_string(page));
    run("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
        std::to_string(page) + " -singlefile " + quoted(pdf) + " " + quoted(prefix));
    std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
    std::string magic;
    int max = 0;
    Image img;
    in >> magic >> img.width >> img.height >> max;
    // Exactly one whitespace byte separates the header from the pixels; skipping more could
    // swallow pixel data.
    in.get();
    if (magic != "P6" || max != 255 || img.width <= 0)
        throw std::runtime_error("pdftoppm gave no image");
    img.rgb.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    return img;
}

bool same_line(const std::string& text, const std::string& a, const std::string& b) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto i = line.find(a);
        // The second piece must come after the end of the first, so the order of the arguments
        // matters.
        if (i != std::string::npos && line.find(b, i + a.size()) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace objv::report::test
