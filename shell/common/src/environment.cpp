// The OBJV_* environment variables.
#include "objv/shell/settings.hpp"

#include <cstdlib>

namespace objv::shell {

Settings read_environment(const EnvLookup& lookup) {
    Settings s;
    auto text = [&](const char* name) -> std::optional<std::string> {
        const char* v = lookup(name);
        if (!v)
            return std::nullopt;
        return std::string(v);
    };
    if (auto v = text("OBJV_SERVER"); v && !v->empty()) {
        try {
            parse_server_address(*v);
        } catch (const ConfigError& e) {
            throw ConfigError(std::string("OBJV_SERVER: ") + e.what());
        }
        s.server = *v;
    }
    if (auto v = text("OBJV_DB"); v && !v->empty())
        s.database = *v;
    if (auto v = text("OBJV_DIALECT"); v && !v->empty())
        s.dialect = parse_dialect_setting(*v, "OBJV_DIALECT");
    s.branch_code = text("OBJV_BRANCH");
    s.branch_name = text("OBJV_BRANCH_NAME");
    if (auto v = text("OBJV_SINGLE_BRANCH"); v && !v->empty())
        s.single_branch = parse_yes_no(*v, "OBJV_SINGLE_BRANCH");
    s.product_picture = text("OBJV_PRODUCT_PICTURE");
    s.ca_file = text("OBJV_CA_FILE");
    s.report_folder = text("OBJV_REPORTS");
    return s;
}

Settings read_environment() {
    return read_environment([](const char* name) { return std::getenv(name); });
}

} // namespace objv::shell
