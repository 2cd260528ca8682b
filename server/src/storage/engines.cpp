// The engines the server stores on, registered in one place: a new engine is its folder under
// storage/ and one line here.
#include "storage/engine.hpp"

#include <stdexcept>

namespace objv::server {

const Engine& sqlite_engine();
const Engine& postgresql_engine();
const Engine& firebird_engine();

const std::vector<const Engine*>& engines() {
    static const std::vector<const Engine*> all{
        &sqlite_engine(),
        &postgresql_engine(),
        &firebird_engine(),
    };
    return all;
}

const Engine& engine_of(EngineKind dialect) {
    for (const Engine* engine : engines())
        if (engine->kind() == dialect)
            return *engine;
    throw std::invalid_argument("Banco de dados sem suporte no servidor de aplicação");
}

const Engine& engine_of_url(const std::string& url) {
    return engine_of(parse_database_url(url).engine);
}

} // namespace objv::server
