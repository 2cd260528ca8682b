// A script line that did not hold or could not run; the run loop prints "FAIL line N: what()".
#pragma once

#include <stdexcept>

namespace objv::shell::script {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace objv::shell::script
