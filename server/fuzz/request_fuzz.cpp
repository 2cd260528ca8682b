// Fuzzing the server's request decoding and dispatch: any body, through the dispatcher, into
// the methods and a real SQLite database. Built with clang's libFuzzer (OBJV_FUZZ=ON).
#include "methods/dispatcher.hpp"
#include "storage/schema.hpp"
#include "admin/seed.hpp"
#include "storage/storage.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// One database and dispatcher for the whole process. The dispatcher is built on *storage, so
// storage has to exist first and outlive it.
struct World {
    std::filesystem::path dir;
    std::unique_ptr<objv::server::Storage> storage;
    std::unique_ptr<objv::server::Dispatcher> dispatcher;

    World() {
        // mkdtemp replaces the six X's in place, so the template has to be a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "objv-fuzz-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        const std::string url = "sqlite:" + (dir / "fuzz.db").string();
        storage = std::make_unique<objv::server::Storage>(url, 1);
        storage->with_connection([](objv::server::Connection& c) {
            objv::server::create_schema(c);
            objv::server::apply_seed(c, objv::server::parse_seed("demo"));
        });
        dispatcher = std::make_unique<objv::server::Dispatcher>(*storage, nullptr);
    }
    ~World() {
        // Teardown reverses construction: the dispatcher before the storage it was built on, the
        // folder last.
        dispatcher.reset();
        storage.reset();
        // With an error_code, remove_all reports a failed deletion there instead of throwing out
        // of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and reused for later ones, so what one input writes to the database
    // is still there for the next.
    static World world;
    const objv::server::http::Identity nobody;
    world.dispatcher->handle(std::string_view(reinterpret_cast<const char*>(data), size), nobody);
    return 0;
}
