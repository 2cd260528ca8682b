// objvenda-server as a process of its own, for the load drivers that measure it from outside:
// started on 127.0.0.1 and a port the kernel picks, found by the line it logs once it listens,
// and its memory read from /proc.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace objv::bench {

struct StartedServer {
    pid_t pid = -1;
    int port = 0; // 0: it did not say it listens in time (it has been killed)
};

// Runs `binary` with `args` (after the program's name), its standard error into `log` (created
// 0600), and waits up to `wait` for its "ouvindo em http://127.0.0.1:PORT," line.
inline StartedServer start_server(const std::string& binary, std::vector<std::string> args,
                                  const std::string& log,
                                  std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    StartedServer s;
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    s.pid = ::fork();
    if (s.pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    const std::regex listening(R"(ouvindo em http://127\.0\.0\.1:(\d+),)");
    const auto until = std::chrono::steady_clock::now() + wait;
    while (s.port == 0 && std::chrono::steady_clock::now() < until) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        const std::string t = text.str();
        std::smatch m;
        if (std::regex_search(t, m, listening))
            s.port = std::stoi(m[1]);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (s.port == 0)
        ::kill(s.pid, SIGKILL);
    return s;
}

// A field of /proc/PID/status in KiB ("VmRSS", "VmHWM"; with or without its colon), or -1.
inline long status_kib(pid_t pid, std::string_view field) {
    if (field.ends_with(':'))
        field.remove_suffix(1);
    const std::string prefix = std::string(field) + ":";
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

} // namespace objv::bench
