#include "sales/sales_import.hpp"

#include "access/access.hpp"
#include "methods/args.hpp"
#include "sales/sales_catalogue.hpp"
#include "sales/sales_writer.hpp"
#include "storage/schema.hpp"

#include <filesystem>

namespace objv::server {

namespace {

// The file's name as CARGAVNDREAL keeps it (varchar(260)): at most 260 characters, a byte
// that is no part of well-formed UTF-8 or a control character becoming "?", so that a name sent
// by a caller is stored whatever it holds.
std::string stored_file_name(std::string_view name) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size() && chars < 260; ++chars) {
        const auto c = static_cast<unsigned char>(name[i]);
        const std::size_t len = c < 0x80         ? 1
                                : (c >> 5) == 6  ? 2
                                : (c >> 4) == 14 ? 3
                                : (c >> 3) == 30 ? 4
                                                 : 0;
        bool ok = len > 0 && i + len <= name.size();
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
        const std::string_view one = name.substr(i, ok ? len : 1);
        ok = ok && !has_control_character(one);
        out += ok ? std::string(one) : std::string("?");
        i += one.size();
    }
    return out;
}

} // namespace

SalesImportOutcome import_actual_sales(Storage& storage, const SalesImportRequest& request,
                                       const Identity* who, const AuditStamp& stamp) {
    require_sales_write(who);
    return storage.with_connection([&](Connection& c) {
        require_schema(c);
        const StoredSalesCatalogue catalogue(c, [&request, who](std::string_view branch) {
            return (!request.may_write || request.may_write(branch)) &&
                   may_write_sales(who, branch);
        });
        sheets::SalesOptions options;
        options.latest =
            wire::Date(std::chrono::floor<std::chrono::days>(request.now) + std::chrono::days(1));
        options.problem_limit = request.problem_limit;
        options.progress = request.progress;
        options.budget = request.budget;
        // Reading and checking a large file takes seconds: it is done before the write
        // transaction, so that other writers do not wait for it.
        SalesImportOutcome out;
        out.checked = sheets::read_actual_sales(request.path, catalogue, options);
        if (!out.checked.accepted() || request.dry_run)
            return out;
        const std::string name = request.file_name.empty()
                                     ? std::filesystem::path(request.path).filename().string()
                                     : request.file_name;
        out.load = write_sales_load(c, catalogue, out.checked, stamp,
                                    {request.origin, stored_file_name(name)})
                       .load;
        return out;
    });
}

SalesImportOutcome import_actual_sales(const std::string& db_url,
                                       const SalesImportRequest& request) {
    Storage storage(db_url, 1);
    // Straight on the database (administrators, the embedded server's shells): every branch,
    // recorded under the name the caller gives.
    CallContext context;
    context.clock = [now = request.now] { return now; };
    AuditStamp stamp = audit_stamp(context, request.origin);
    if (!request.user.empty())
        stamp.user = request.user;
    return import_actual_sales(storage, request, nullptr, stamp);
}

} // namespace objv::server
