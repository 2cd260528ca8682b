/*
 * Creates files that must start out with restricted permissions and clears spools left behind by
 * servers that have ended. Creation goes through exclusive opens, so a file or link already
 * holding the name is not opened in its place. create_spool puts the process id in the name, and
 * remove_old_spools later reads it back to tell a spool still in use from an abandoned one.
 */
#include "files/private_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

namespace objv::server {

namespace fs = std::filesystem;

namespace {

constexpr int exclusive = O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;

// The process that named a spool "PREFIX<pid>-…", or 0 for a name without one.
pid_t spool_process(std::string_view rest) {
    // from_chars stops at the first character that is not a digit, which must be the dash:
    // "4120-9f" gives 4120, "4120" alone gives 0. Zero and negative numbers are refused because
    // kill would take them as process groups.
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || end == rest.data() + rest.size() || *end != '-' || pid <= 0)
        return 0;
    return pid;
}

bool running(pid_t pid) {
    // Signal 0 delivers nothing and only tests for the process; EPERM means that it exists but may
    // not be signalled by this user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

void create_sqlite_file(const std::string& url, bool group_readable) {
    constexpr std::string_view prefix = "sqlite:";
    if (url.rfind(prefix, 0) != 0)
        return;
    const std::string path = url.substr(prefix.size());
    if (path.empty() || path == ":memory:")
        return;
    const mode_t mode = group_readable ? 0640 : 0600;
    const int fd = ::open(path.c_str(), exclusive | O_WRONLY, mode);
    if (fd < 0)
        return; // there already, or SQLite says why not
    // The umask may have taken away more than asked.
    ::fchmod(fd, mode);
    ::close(fd);
}

void create_private_file(const std::string& path) {
    // The second attempt follows the removal of whatever held the name. ENOENT from unlink means
    // that someone else removed it first, which also clears the way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.c_str(), exclusive | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        // unlink removes a link, never what it points to.
        if (errno != EEXIST || (::unlink(path.c_str()) != 0 && errno != ENOENT))
            break;
    }
    throw std::runtime_error("Não foi possível criar o arquivo " + path + ": " +
                             std::strerror(errno));
}

fs::path create_spool(const char* prefix, const char* suffix, int& fd) {
    std::random_device random;
    const fs::path dir = fs::temp_directory_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[96];
        std::snprintf(name, sizeof name, "%s%ld-%08x%08x%s", prefix, static_cast<long>(::getpid()),
                      random(), random(), suffix);
        const fs::path path = dir / name;
        fd = ::open(path.c_str(), exclusive | O_RDWR, 0600);
        if (fd >= 0)
            return path;
        // Only a name already taken is worth another random one; a missing folder or a full disk
        // would fail the same way again.
        if (errno != EEXIST)
            break;
    }
    throw std::runtime_error("Não foi possível criar um arquivo temporário em " + dir.string() +
                             ": " + std::strerror(errno));
}

int remove_old_spools() {
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path(ec);
    if (ec)
        return 0;
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string_view rest;
        for (const char* prefix : {import_spool_prefix, export_spool_prefix})
            if (name.rfind(prefix, 0) == 0)
                rest = std::string_view(name).substr(std::strlen(prefix));
        if (rest.empty())
            continue;
        struct stat st {};
        // Only plain files of this user: the temporary folder is everyone's.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (const pid_t pid = spool_process(rest); pid != 0) {
            if (running(pid))
                continue;
        } else {
            // Errors on a single file have codes of their own: ec drives the loop, and setting it
            // here would end the sweep.
            std::error_code time_ec;
            const auto touched = fs::last_write_time(it->path(), time_ec);
            if (time_ec || now - touched < std::chrono::hours(1))
                continue;
        }
        std::error_code remove_ec;
        if (fs::remove(it->path(), remove_ec))
            ++removed;
    }
    return removed;
}

} // namespace objv::server
