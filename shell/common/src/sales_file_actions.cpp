#include "objv/shell/sales_file_actions.hpp"

#include "import_route_reply.hpp"

#include "objv/server/sales_files.hpp"
#include "objv/shell/session.hpp"
#include "objv/wire/json.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace objv::shell {

namespace {

// The largest body the server takes.
constexpr std::size_t max_upload_bytes = 16u * 1024 * 1024;

std::string accepted(std::uint64_t days, std::uint64_t products, bool dry_run) {
    return dry_run ? fmt::format("Arquivo válido: {} dia(s) de loja e {} produto(s) do mês. Nada "
                                 "foi gravado.",
                                 days, products)
                   : fmt::format("Importadas as vendas de {} dia(s) de loja e {} produto(s) do "
                                 "mês.",
                                 days, products);
}

std::string refused(std::uint64_t problems, std::uint64_t lines) {
    return fmt::format("Arquivo recusado: {} problema(s) em {} linha(s). Nada foi gravado.",
                       problems, lines);
}

// A name sent in a query: every byte but letters, digits and "-._" as %XY.
std::string query_text(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_')
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

FileActionResult import_on_server(const Session& session, const SalesImportChoice& choice) {
    FileActionResult out;
    std::ifstream in(choice.path, std::ios::binary);
    if (!in) {
        out.summary = "Nada foi importado: não foi possível abrir " + choice.path + ".";
        return out;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() > max_upload_bytes) {
        out.summary = "Nada foi importado: o arquivo passa de 16 MiB, o maior que o servidor "
                      "recebe; divida-o por filial ou por semana, ou o administrador o importa "
                      "com objvenda-server import-sales.";
        return out;
    }
    std::string target =
        std::string(server::sales_import_path) + "?simular=" + (choice.dry_run ? "S" : "N") +
        "&nome=" + query_text(std::filesystem::path(choice.path).filename().string());
    if (session.config().single_branch)
        target += "&filial=" + session.config().branch_code;
    const ImportRouteReply reply = post_to_import_route(target, bytes);
    if (!reply.failure.empty()) {
        out.summary = reply.failure;
        return out;
    }
    const nlohmann::json& answer = reply.answer;
    out.report = answer.value("relatorio", std::string());
    const auto number = [&](const char* key) { return answer.value(key, std::uint64_t{0}); };
    if (!answer.value("aceito", false)) {
        out.summary = refused(number("problemas"), number("linhas"));
    } else {
        out.ok = true;
        out.summary = accepted(number("dias"), number("produtos"), choice.dry_run);
    }
    return out;
}

} // namespace

FileActionResult import_sales_file(const Session& session, const SalesImportChoice& choice,
                                   const Progress& progress) {
    if (!session.embedded())
        return import_on_server(session, choice);
    server::SalesImportRequest r;
    r.path = choice.path;
    r.dry_run = choice.dry_run;
    r.progress = progress;
    r.origin = "importação de vendas";
    // A shell that works for one branch writes that branch only, as its screens do.
    const host::ShellConfig& config = session.config();
    if (config.single_branch) {
        const std::string branch = config.branch_code;
        r.may_write = [branch](std::string_view b) { return b == branch; };
    }
    FileActionResult out;
    try {
        const server::SalesImportOutcome o = server::import_actual_sales(session.database_url(), r);
        out.report = sheets::problem_report(o.checked);
        if (!o.checked.accepted()) {
            out.summary = refused(o.checked.problem_count, o.checked.lines);
        } else {
            out.ok = true;
            out.summary = accepted(o.checked.days.size(), o.checked.products.size(), r.dry_run);
        }
    } catch (const std::exception& e) {
        out.summary = std::string("Nada foi importado: ") + e.what();
    }
    return out;
}

} // namespace objv::shell
