// Host functions that report the shell's state or ask the shell for a service.
#include "objv/host/functions.hpp"

#include "objv/host/shell_state.hpp"
#include "objv/toolkit/errors.hpp"

#include <filesystem>

namespace objv::host {

// The configured code, or the person's first branch if sign-in found the code empty.
std::string FiliProc() {
    return shell_config().branch_code;
}
std::string NomeFiliProc() {
    return shell_config().branch_name;
}
// Also turned on by sign-in, for a non-administrator who has exactly one branch.
bool ModuFili() {
    return shell_config().single_branch;
}
std::string WebURL() {
    return shell_config().server_host;
}
int WebPort() {
    return shell_config().server_port;
}

// Without a loader in the shell each module counts as not found; an error from the loader itself
// passes through.
void LoadBPL(const std::string& module_name) {
    auto& load = shell_services().load_module;
    if (!load)
        throw tk::Error("Módulo " + module_name + " não encontrado.");
    load(module_name);
}

void AtualizaLocalCache(const std::vector<std::string>& tables) {
    // A shell that keeps no local copies has nothing to refresh.
    if (auto& refresh = shell_services().refresh_local_cache)
        refresh(tables);
}

std::string PastaRelatorios() {
    const std::string& folder = shell_config().report_folder;
    if (!folder.empty())
        return folder;
    // The error_code overload doesn't throw, so a missing temporary folder ends in "/tmp" rather
    // than an error.
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    return ec ? std::string("/tmp") : temp.string();
}

// Expects the report file to be written already: if the shell has no viewer, the error tells the
// person its path.
void VisualizaRelatorio(const ReportFile& report) {
    auto& show = shell_services().show_report;
    if (!show)
        throw tk::Error("Este programa não mostra relatórios; o arquivo foi gravado em " +
                        report.path + ".");
    show(report);
}

} // namespace objv::host
