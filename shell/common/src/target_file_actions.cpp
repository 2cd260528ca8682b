/*
 * Carries out the export and import of sales targets for the shell, turning a person's choices
 * into requests to the server library. Both functions take the database URL and the branch limits
 * from the session, call the library, and put the outcome into a FileActionResult with a
 * Portuguese summary. Exceptions thrown by the library calls become a summary too, so the caller
 * shows the result instead of handling an error. ok is set only after the library call has
 * returned.
 */
#include "objv/shell/target_file_actions.hpp"

#include "objv/server/target_files.hpp"
#include "objv/shell/session.hpp"

#include <fmt/format.h>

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

} // namespace

// The file format follows the extension of the chosen path: .xlsx gives a workbook, any other
// ending gives CSV.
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
        // Asking for another branch is refused rather than quietly narrowed. At branch 0001, a
        // choice of "0002" stops here, while an empty choice becomes "0001" below.
        if (!r.branches.empty() && r.branches != session.config().branch_code) {
            FileActionResult refused;
            refused.summary = "Nada foi exportado: esta estação trabalha só com a filial " +
                              session.config().branch_code + ".";
            return refused;
        }
        r.branches = session.config().branch_code;
    }
    r.format = is_xlsx(choice.path) ? server::FileFormat::Xlsx : server::FileFormat::Csv;
    r.progress = progress;
    FileActionResult out;
    try {
        server::ExportSummary s = server::export_targets(session.database_url(), r, choice.path);
        out.ok = true;
        if (r.daily && r.products)
            out.summary = fmt::format("Exportados {} objetivos diários e {} objetivos por produto.",
                                      s.daily_rows, s.product_rows);
        else if (r.daily)
            out.summary = fmt::format("Exportados {} objetivos diários.", s.daily_rows);
        else
            out.summary = fmt::format("Exportados {} objetivos por produto.", s.product_rows);
    } catch (const std::exception& e) {
        out.summary = std::string("Nada foi exportado: ") + e.what();
    }
    return out;
}

// A dry run makes the same call with the same checks, and differs in the request's flag and in the
// summary.
FileActionResult import_target_file(const Session& session, const ImportChoice& choice,
                                    const Progress& progress) {
    server::ImportRequest r;
    r.path = choice.path;
    r.options.replace = choice.replace;
    r.options.progress = progress;
    r.dry_run = choice.dry_run;
    // A shell that works for one branch writes that branch only, as its screens do. Rights per
    // person and branch come with sign-in; they belong in this same check.
    const host::ShellConfig& config = session.config();
    if (config.single_branch) {
        const std::string branch = config.branch_code;
        // The predicate owns a copy of the branch code, so it doesn't depend on the session's
        // configuration while the import runs.
        r.may_write = [branch](std::string_view b) { return b == branch; };
    }
    FileActionResult out;
    try {
        server::ImportOutcome o = server::import_daily_targets(session.database_url(), r);
        // Filled before the outcome is examined, so refused, trial and real imports all carry the
        // report.
        out.report = sheets::problem_report(o.checked);
        // Tested before dry_run, so a trial of a bad file reports the refusal and leaves ok alone.
        if (!o.checked.accepted()) {
            out.summary =
                fmt::format("Arquivo recusado: {} problema(s) em {} linha(s). Nada foi gravado.",
                            o.checked.problem_count, o.checked.lines);
        } else if (choice.dry_run) {
            out.ok = true;
            out.summary = fmt::format("Arquivo válido: {} objetivo(s) diário(s). Nada foi gravado.",
                                      o.checked.rows.size());
        } else {
            out.ok = true;
            out.summary = fmt::format("Importados {} objetivo(s) diário(s).", o.written);
        }
    } catch (const std::exception& e) {
        out.summary = std::string("Nada foi importado: ") + e.what();
    }
    return out;
}

} // namespace objv::shell
