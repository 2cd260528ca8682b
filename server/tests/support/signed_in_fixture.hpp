// A server that requires sign-in, with four users: "leitor" (read only, branch 0001),
// "planejador" (reads and writes branch 0001), "aprovador" (a planner of branch 0001 who also
// approves its months) and "admin" (every branch), each with the password "senha-" followed by
// its name.
#pragma once

#include "support/server_fixture.hpp"

#include <functional>

namespace objv::server::testing {

class SignedInTest : public ServerTest {
protected:
    void before_server(ServerOptions& options) override;

    // A new client signed in as `user`; fails the test when refused.
    std::unique_ptr<RpcClient> signed_in(const std::string& user);

    // The server's clock: starts at a fixed moment and moves only when a test moves it.
    std::chrono::system_clock::time_point now_ =
        std::chrono::sys_days(std::chrono::year(2026) / 3 / 2) + std::chrono::hours(9);
};

} // namespace objv::server::testing
