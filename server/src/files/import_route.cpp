/*
 * Builds the route that takes a posted file of daily targets, runs it through the import and
 * answers with a JSON summary. The query string fills an ImportRequest, the body goes to a spool
 * file because the reader takes a path, and import_daily_targets checks the lines and, unless it
 * is a dry run, writes them. A file whose lines have problems still gets a normal reply with its
 * report, while refusals and file errors become error replies.
 */
#include "files/import_route.hpp"

#include "files/file_log.hpp"
#include "files/memory_given_back.hpp"
#include "files/private_files.hpp"
#include "files/received_file.hpp"
#include "files/target_import.hpp"
#include "methods/errors.hpp"

#include "objv/wire/json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace objv::server {

namespace {

http::Response json_reply(const nlohmann::json& j) {
    http::Response res;
    res.body = j.dump();
    return res;
}

} // namespace

http::Route import_route(Storage& storage, Clock clock, sheets::FileBudget budget,
                         std::shared_ptr<spdlog::logger> logger) {
    http::Route route;
    // The body is the file itself (CSV or XLSX), not JSON; still never a type a page of another
    // site could post without asking first.
    route.content_types = {"text/csv", "application/octet-stream", xlsx_content_type};
    route.file_work = true;
    // The route outlives this call, so the lambda keeps copies of clock, budget and logger;
    // storage is held by reference and must live as long as the route.
    route.handler = [&storage, clock, budget, logger](const http::Request& req,
                                                      const http::Identity& id) {
        // Declared first so that it is destroyed last, once the request, the outcome and its rows
        // have been freed; trimming earlier would find that memory still in use.
        const MemoryGivenBack trim;
        const Identity* who = id.signed_in ? &*id.signed_in : nullptr;
        CallContext context;
        context.who = who;
        context.clock = clock;
        ImportRequest r;
        r.options.budget = budget;
        r.options.replace = query_value(req.target, "substituir") == "S";
        r.dry_run = query_value(req.target, "simular") == "S";
        // A shell that works for one branch sends it: lines of others are problems too.
        if (const std::string branch = query_value(req.target, "filial"); !branch.empty())
            r.may_write = [branch](std::string_view b) { return b == branch; };
        // The whole text must be a number from 1 to 100000: "50" passes, while "50x" stops
        // from_chars at the x and is refused, as are "0" and "-1".
        if (const std::string limit = query_value(req.target, "limite"); !limit.empty()) {
            std::size_t n = 0;
            const auto [end, ec] = std::from_chars(limit.data(), limit.data() + limit.size(), n);
            if (ec != std::errc() || end != limit.data() + limit.size() || n < 1 || n > 100000)
                return http::error_reply(400, -32602, "Limite de problemas inválido.");
            r.options.problem_limit = n;
        }
        try {
            // The spool lives until the try block is left, by return or by exception, so its path
            // stays valid for the whole import.
            BodyFile file(req.body);
            r.path = file.path();
            const ImportOutcome out =
                import_daily_targets(storage, r, who, audit_stamp(context, "importar"));
            log_file_job(logger, "importação", id,
                         fmt::format("{}{} linhas, {} problemas, {} objetivos gravados{}",
                                     r.dry_run ? "simulação, " : "", out.checked.lines,
                                     out.checked.problem_count, out.written,
                                     out.batch.empty() ? "" : ", lote " + out.batch));
            return json_reply(
                {{"aceito", out.checked.accepted()},
                 {"linhas", out.checked.lines},
                 {"objetivos", out.checked.rows.size()},
                 {"gravados", out.written},
                 {"novos", out.checked.new_rows},
                 {"alterados", out.checked.changed_rows},
                 {"sem_alteracao", out.checked.unchanged_rows},
                 {"lote", out.batch.empty() ? nlohmann::json() : nlohmann::json(out.batch)},
                 {"problemas", out.checked.problem_count},
                 {"relatorio", sheets::problem_report(out.checked)}});
        } catch (const Refusal& e) {
            return http::error_reply(403, wire::rpc_code::refused, e.what());
        } catch (const sheets::FileError& e) {
            log_file_job(logger, "importação recusada", id, e.what());
            return http::error_reply(400, -32602, e.what());
        }
    };
    return route;
}

} // namespace objv::server
