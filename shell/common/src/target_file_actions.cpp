#include "objv/shell/target_file_actions.hpp"

#include "import_route_reply.hpp"

#include "objv/host/server_post.hpp"
#include "objv/server/target_files.hpp"
#include "objv/shell/session.hpp"
#include "objv/wire/json.hpp"
#include "objv/wire/packet.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace objv::shell {

namespace {

// Compares the last five characters in lower case, so "METAS.XLSX" matches. A shorter path is
// compared whole and can't match.
bool is_xlsx(const std::string& path) {
    std::string tail = path.size() >= 5 ? path.substr(path.size() - 5) : path;
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".xlsx";
}

// The largest body the server takes.
constexpr std::size_t max_upload_bytes = 16u * 1024 * 1024;

// How an accepted file stands against the stored targets, from either import path.
struct ImportCounts {
    std::uint64_t rows = 0;    // to write: the new and the changed
    std::uint64_t written = 0; // written (0 on a check only)
    std::uint64_t fresh = 0;
    std::uint64_t changed = 0;
    std::uint64_t unchanged = 0;
};

// A file of new targets only reads as before; once some were stored, the outcome says how many
// were new, changed and left as they were.
std::string accepted_summary(const ImportCounts& n, bool dry_run) {
    if (n.changed == 0 && n.unchanged == 0)
        return dry_run ? fmt::format("Arquivo válido: {} objetivo(s) diário(s). Nada foi gravado.",
                                     n.rows)
                       : fmt::format("Importados {} objetivo(s) diário(s).", n.written);
    if (n.rows == 0)
        return fmt::format("Nada a gravar: os {} objetivo(s) diário(s) do arquivo já estão "
                           "gravados com os mesmos valores.",
                           n.unchanged);
    if (dry_run)
        return fmt::format("Arquivo válido: {} objetivo(s) diário(s) a gravar ({} novo(s), {} "
                           "alterado(s)); {} sem alteração. Nada foi gravado.",
                           n.rows, n.fresh, n.changed, n.unchanged);
    return fmt::format("Importados {} objetivo(s) diário(s) ({} novo(s), {} alterado(s)); {} sem "
                       "alteração, não regravado(s).",
                       n.written, n.fresh, n.changed, n.unchanged);
}

// The import through a server of its own: the server checks every line against the signed-in
// user's branches and keeps the batch in the user's name.
FileActionResult import_on_server(const Session& session, const ImportChoice& choice) {
    FileActionResult out;
    std::ifstream in(choice.path, std::ios::binary);
    if (!in) {
        out.summary = "Nada foi importado: não foi possível abrir " + choice.path + ".";
        return out;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() > max_upload_bytes) {
        out.summary =
            "Nada foi importado: o arquivo passa de 16 MiB, o maior que o servidor "
            "recebe; o administrador importa arquivos maiores com objvenda-server import.";
        return out;
    }
    std::string target = std::string(server::import_path) +
                         "?substituir=" + (choice.replace ? "S" : "N") +
                         "&simular=" + (choice.dry_run ? "S" : "N");
    // A station that works for one branch sends it: lines of others are problems too.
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
        out.summary =
            fmt::format("Arquivo recusado: {} problema(s) em {} linha(s). Nada foi gravado.",
                        number("problemas"), number("linhas"));
    } else {
        out.ok = true;
        out.summary = accepted_summary({.rows = number("objetivos"),
                                        .written = number("gravados"),
                                        .fresh = number("novos"),
                                        .changed = number("alterados"),
                                        .unchanged = number("sem_alteracao")},
                                       choice.dry_run);
    }
    return out;
}

std::string exported(const server::ExportRequest& r, const server::ExportSummary& s) {
    if (r.daily && r.products)
        return fmt::format("Exportados {} objetivos diários e {} objetivos por produto.",
                           s.daily_rows, s.product_rows);
    if (r.daily)
        return fmt::format("Exportados {} objetivos diários.", s.daily_rows);
    return fmt::format("Exportados {} objetivos por produto.", s.product_rows);
}

// The rows of a CSV export as its bytes go by: line ends outside quotes, less the header's.
class CsvRowCounter {
public:
    void take(std::string_view bytes) {
        for (char c : bytes) {
            if (c == '"')
                quoted_ = !quoted_; // a doubled quote inside a field turns it back at once
            else if (c == '\n' && !quoted_)
                ++lines_;
        }
    }
    std::uint64_t rows() const { return lines_ > 0 ? lines_ - 1 : 0; }

private:
    bool quoted_ = false;
    std::uint64_t lines_ = 0;
};

std::uint64_t number_header(const host::ServerReply& reply, const char* name) {
    const std::string text = reply.header(name);
    std::uint64_t n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

// The export through a shared server: the server gives the signed-in user's branches only
// and refuses the branches and stores of others. The file is received piece by piece beside its
// place under another name and renamed once whole, as the direct export writes it.
FileActionResult export_on_server(const server::ExportRequest& r, const std::string& path,
                                  const Progress& progress) {
    FileActionResult out;
    nlohmann::json ask = {{"kind", r.daily && r.products ? "both"
                                   : r.daily             ? "daily"
                                                         : "products"},
                          {"from", wire::format_iso_date(r.first)},
                          {"to", wire::format_iso_date(r.last)},
                          {"format", r.format == server::FileFormat::Xlsx ? "xlsx" : "csv"}};
    if (!r.branches.empty())
        ask["branches"] = r.branches;
    if (!r.stores.empty())
        ask["stores"] = r.stores;
    const std::string part = path + ".parcial";
    std::ofstream file;
    bool write_failed = false;
    CsvRowCounter counter;
    std::uint64_t told = 0;
    const host::BodySink sink = [&](std::string_view piece) {
        if (!file.is_open()) // only once the server has agreed: a refusal leaves no file
            file.open(part, std::ios::binary | std::ios::trunc);
        file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!file) {
            write_failed = true;
            return false;
        }
        if (r.format == server::FileFormat::Csv) {
            counter.take(piece);
            if (progress && counter.rows() / 10000 > told / 10000)
                progress(told = counter.rows());
        }
        return true;
    };
    const host::ServerReply reply =
        host::post_to_server(server::export_path, ask.dump(), "application/json", 3600, sink);
    const bool opened = file.is_open();
    if (opened)
        file.close();
    auto nothing = [&](const std::string& why) {
        if (opened)
            std::remove(part.c_str());
        out.summary = "Nada foi exportado: " + why;
        return out;
    };
    if (write_failed || (opened && !file))
        return nothing("não foi possível gravar o arquivo " + path + ".");
    if (reply.status == 0)
        return nothing(reply.error);
    if (reply.status != 200) {
        const wire::RpcResponse refusal = wire::parse_response_body(reply.body);
        return nothing(refusal.error ? refusal.error->message
                                     : "resposta inesperada do servidor de aplicação.");
    }
    if (!opened) // every export file has bytes, a header at least
        return nothing("resposta inesperada do servidor de aplicação.");
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        out.summary = "Nada foi exportado: não foi possível gravar o arquivo " + path + ".";
        return out;
    }
    server::ExportSummary s;
    if (r.format == server::FileFormat::Csv) {
        (r.daily ? s.daily_rows : s.product_rows) = counter.rows();
    } else {
        s.daily_rows = number_header(reply, server::export_daily_rows_header);
        s.product_rows = number_header(reply, server::export_product_rows_header);
    }
    out.ok = true;
    out.summary = exported(r, s);
    return out;
}

} // namespace

FileActionResult export_target_file(const Session& session, const ExportChoice& choice,
                                    const Progress& progress) {
    server::ExportRequest r;
    r.first = choice.first;
    r.last = choice.last;
    r.daily = choice.daily;
    r.products = choice.products;
    r.branches = choice.branches;
    r.stores = choice.stores;
    // A shell that works for one branch shows that branch only.
    if (session.config().single_branch) {
        if (!r.branches.empty() && r.branches != session.config().branch_code) {
            FileActionResult refused;
            refused.summary = "Nada foi exportado: esta estação trabalha só com a filial " +
                              session.config().branch_code + ".";
            return refused;
        }
        r.branches = session.config().branch_code;
    }
    r.format = is_xlsx(choice.path) ? server::FileFormat::Xlsx : server::FileFormat::Csv;
    // A CSV file holds one kind: refused here as the direct export refuses it, before asking.
    if (r.format == server::FileFormat::Csv && r.daily && r.products) {
        FileActionResult refused;
        refused.summary = "Nada foi exportado: Um arquivo CSV leva um só tipo de objetivo: "
                          "escolha os diários ou os por produto.";
        return refused;
    }
    // A shell of a shared server exports what that server lets the signed-in user see; a shell
    // of its own server reads its database directly, with progress.
    if (!session.embedded())
        return export_on_server(r, choice.path, progress);
    r.progress = progress;
    FileActionResult out;
    try {
        server::ExportSummary s = server::export_targets(session.database_url(), r, choice.path);
        out.ok = true;
        out.summary = exported(r, s);
    } catch (const std::exception& e) {
        out.summary = std::string("Nada foi exportado: ") + e.what();
    }
    return out;
}

FileActionResult import_target_file(const Session& session, const ImportChoice& choice,
                                    const Progress& progress) {
    // A shell of its own server (no sign-in, the same database) writes straight on the
    // database, with progress; a shell of a shared server sends the file there.
    if (!session.embedded())
        return import_on_server(session, choice);
    server::ImportRequest r;
    r.path = choice.path;
    r.options.replace = choice.replace;
    r.options.progress = progress;
    r.dry_run = choice.dry_run;
    // A shell that works for one branch writes that branch only, as its screens do.
    const host::ShellConfig& config = session.config();
    if (config.single_branch) {
        const std::string branch = config.branch_code;
        r.may_write = [branch](std::string_view b) { return b == branch; };
    }
    FileActionResult out;
    try {
        server::ImportOutcome o = server::import_daily_targets(session.database_url(), r);
        out.report = sheets::problem_report(o.checked);
        if (!o.checked.accepted()) {
            out.summary =
                fmt::format("Arquivo recusado: {} problema(s) em {} linha(s). Nada foi gravado.",
                            o.checked.problem_count, o.checked.lines);
        } else {
            out.ok = true;
            out.summary = accepted_summary({.rows = o.checked.rows.size(),
                                            .written = o.written,
                                            .fresh = o.checked.new_rows,
                                            .changed = o.checked.changed_rows,
                                            .unchanged = o.checked.unchanged_rows},
                                           choice.dry_run);
        }
    } catch (const std::exception& e) {
        out.summary = std::string("Nada foi importado: ") + e.what();
    }
    return out;
}

} // namespace objv::shell
