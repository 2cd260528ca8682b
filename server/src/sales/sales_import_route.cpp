/*
 * Receives a sales file as a request body, has it checked and loaded in the caller's name, and
 * answers with a JSON summary. Query values become the import's options, the body becomes a file
 * that the import opens by path, and the result is both logged and returned. The import itself
 * decides whether anything is written.
 */
#include "sales/sales_import_route.hpp"

#include "files/file_log.hpp"
#include "files/memory_given_back.hpp"
#include "files/private_files.hpp"
#include "files/received_file.hpp"
#include "methods/errors.hpp"
#include "sales/sales_import.hpp"
#include "storage/url_text.hpp"

#include "objv/server/target_files.hpp"
#include "objv/wire/json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <charconv>
#include <cstdio>

namespace objv::server {

http::Route sales_import_route(Storage& storage, Clock clock, sheets::FileBudget budget,
                               std::shared_ptr<spdlog::logger> logger) {
    http::Route route;
    route.content_types = {"text/csv", "application/octet-stream", xlsx_content_type};
    route.file_work = true;
    // Holds the storage by reference, so it must outlive the route; the clock, budget and logger
    // are copies.
    route.handler = [&storage, clock, budget, logger](const http::Request& req,
                                                      const http::Identity& id) {
        // Declared first so that it is destroyed last, after the import's own objects are gone.
        const MemoryGivenBack trim;
        const Identity* who = id.signed_in ? &*id.signed_in : nullptr;
        CallContext context;
        context.who = who;
        // An empty clock leaves the context's default in place, since the context's clock is
        // called just below.
        if (clock)
            context.clock = clock;
        SalesImportRequest r;
        r.budget = budget;
        r.now = context.clock();
        r.origin = "importarvendas";
        // Only an exact "S" simulates; "s" or "1" would run a real load.
        r.dry_run = query_value(req.target, "simular") == "S";
        r.file_name = percent_decode(query_value(req.target, "nome"));
        // This can only narrow the caller's rights: the import also requires the caller's own
        // right to each branch.
        if (const std::string branch = query_value(req.target, "filial"); !branch.empty())
            r.may_write = [branch](std::string_view b) { return b == branch; };
        if (const std::string limit = query_value(req.target, "limite"); !limit.empty()) {
            std::size_t n = 0;
            // The number must use up the whole text: "50x" stops at the "x" and is refused, as are
            // "0" and "100001".
            const auto [end, ec] = std::from_chars(limit.data(), limit.data() + limit.size(), n);
            if (ec != std::errc() || end != limit.data() + limit.size() || n < 1 || n > 100000)
                return http::error_reply(400, -32602, "Limite de problemas inválido.");
            r.problem_limit = n;
        }
        try {
            // Lives until the end of the try block, so the path stays usable throughout the
            // import.
            const BodyFile file(req.body);
            r.path = file.path();
            // Without this, the import would fall back on the name in the path and record that of
            // the received file.
            if (r.file_name.empty())
                r.file_name = "(arquivo enviado)";
            const SalesImportOutcome out =
                import_actual_sales(storage, r, who, audit_stamp(context, "importarvendas"));
            log_file_job(logger, "importação de vendas", id,
                         fmt::format("{}{} linhas, {} problemas{}", r.dry_run ? "simulação, " : "",
                                     out.checked.lines, out.checked.problem_count,
                                     out.load.empty() ? "" : ", carga " + out.load));
            http::Response res;
            // A file with problems is also answered here, with "aceito" false and the report, not
            // as an HTTP error. "carga" is null when nothing was written, after a simulation or a
            // refused file.
            res.body = nlohmann::json{{"aceito", out.checked.accepted()},
                                      {"linhas", out.checked.lines},
                                      {"dias", out.checked.days.size()},
                                      {"produtos", out.checked.products.size()},
                                      {"carga", out.load.empty() ? nlohmann::json()
                                                                 : nlohmann::json(out.load)},
                                      {"problemas", out.checked.problem_count},
                                      {"relatorio", sheets::problem_report(out.checked)}}
                           .dump();
            return res;
        } catch (const Refusal& e) {
            return http::error_reply(403, wire::rpc_code::refused, e.what());
        } catch (const sheets::FileError& e) {
            // A file that cannot be read is logged and answered with 400; a lack of rights, above,
            // is answered with 403 and not logged here.
            log_file_job(logger, "importação de vendas recusada", id, e.what());
            return http::error_reply(400, -32602, e.what());
        }
    };
    return route;
}

} // namespace objv::server
