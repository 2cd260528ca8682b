// The host functions the screens call, under the names the screens use.
#pragma once

#include "objv/host/connection.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/toolkit/control.hpp"
#include "objv/toolkit/data_source.hpp"
#include "objv/toolkit/form.hpp"
#include "objv/toolkit/grid.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace objv::host {

// Shows the text as an error, then ends the current operation silently (throws tk::Abort).
[[noreturn]] void MensErro(const std::string& text, bool abort = true);
// True when the text is empty or blank.
bool EmptyString(std::string_view text);
// Blanks trimmed, then filled on the left with '0' to `width` characters; a blank text stays
// empty; a text longer than the width is returned trimmed but whole.
std::string Ajusta(std::string_view text, int width);
// The items of a list joined by `separator` (the keys of PesquisaLista's list, the folders of a
// search path), empty items skipped.
std::vector<std::string> split_list(std::string_view list, char separator = ';');
// The data packet of a successful call; throws tk::Error with the server's message otherwise.
wire::DataPacket CheckResultServ(const RawResult& result, bool raise = true, int reserved = 0);
// checked_call() — One call of a method on a server object, its answer through CheckResultServ:
// the data packet, or the server's refusal raised as tk::Error. How the screens call the server.
wire::DataPacket checked_call(AppServer& server, const std::string& method,
                              std::vector<ServerArg> args);

// The wait animation of a kind over the application's main form.
void ActiveShowAvi(tk::Form* main_form, int kind);
void DeactiveShowAvi();
// The application's main form (null in the headless shell).
tk::Form* ApplicationMainForm();
void SetApplicationMainForm(tk::Form* f);

// Shows the wait animation for its lifetime, hidden also when an exception passes.
class ShowAvi {
public:
    explicit ShowAvi(int kind) { ActiveShowAvi(ApplicationMainForm(), kind); }
    ~ShowAvi() { DeactiveShowAvi(); }
    ShowAvi(const ShowAvi&) = delete;
    ShowAvi& operator=(const ShowAvi&) = delete;
};

// The index of the grid column bound to that field, or -1.
int IndiceCol(const tk::Grid& grid, std::string_view field_name);
// Enables or disables every control inside the container (not the container itself). Read-only
// edits stay disabled whatever the flag: they only display (the name boxes of a filter).
void SetChildEnabled(tk::Control& container, bool enabled);

// Modal single choice over the data source's rows; `caption` is "title|empty-list message".
// True when the person chose a row, which is then current. With no rows, shows the empty-list
// message and returns false.
bool Pesquisar(tk::DataSource& source, const std::string& caption, bool unused1 = false,
               bool unused2 = true);
// Modal multiple choice; `list` (in and out) holds the chosen keys joined by ";". Returns false
// when the person cancelled (the list is then unchanged).
bool PesquisaLista(tk::DataSource& source, const std::string& key_field, const std::string& title,
                   std::string& list, bool unused = false);
// Formats a code text by the shell's picture of that kind; returns false when it does not fit.
bool ValidEx(tk::DataSource* source, int picture_kind, std::string& text, int options,
             const std::string& empty_text, bool flag);
// The edit mask of that kind of code (kind 0: product codes).
std::string DBPict(int picture_kind);

std::string FiliProc();
std::string NomeFiliProc();
bool ModuFili();
std::string WebURL();
int WebPort();
// Loads another screen module and opens it; a missing module gives a clear tk::Error.
void LoadBPL(const std::string& module_name);
void AtualizaLocalCache(const std::vector<std::string>& tables);
// The folder reports are written to: the shell's setting, else the system's temporary folder.
std::string PastaRelatorios();
// Has the shell show a written report; a shell that shows none gives a clear tk::Error.
void VisualizaRelatorio(const ReportFile& report);

} // namespace objv::host
