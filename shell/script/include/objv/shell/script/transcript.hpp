// Where a script's transcript goes: one line at a time, flushed, so that a crash loses nothing.
#pragma once

#include <ostream>
#include <string>

namespace objv::shell::script {

class Transcript {
public:
    explicit Transcript(std::ostream& out) : out_(out) {}
    void line(const std::string& text) { out_ << text << '\n' << std::flush; }

private:
    std::ostream& out_;
};

} // namespace objv::shell::script
