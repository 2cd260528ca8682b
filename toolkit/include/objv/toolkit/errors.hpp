// The two ways an operation ends early.
//
// Abort is silent: whoever showed a message already did, and the event loop or script driver
// swallows it. Error carries a text for the user; the event loop shows it. Clean-up runs on the
// way out through RAII guards in both cases.
#pragma once

#include <stdexcept>
#include <string>

namespace objv::tk {

class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace objv::tk
