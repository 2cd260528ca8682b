/*
 * Declares the planning subcommands on the CLI11 app and runs the one the user chose. The
 * constructor ties every option to a field of a shared State, parsing by the app fills those
 * fields, and run() then reads them, so it must come after parsing and normally after chosen() has
 * returned true. run() settles which database to use, calls the matching admin function and prints
 * its result; failures become a message and a nonzero status.
 */
#include "forecast_cli.hpp"

#include "objv/server/database.hpp"
#include "objv/server/forecast_admin.hpp"

#include "storage/database_source.hpp"

#include <iostream>
#include <stdexcept>

namespace objv::server {

// CLI11 keeps references to the option fields from registration until parsing, so State lives on
// the heap at a fixed address. Subcommands share db and code, which works because the groups
// demand a single subcommand and run() acts on one branch only.
struct ForecastCommands::State {
    CLI::App *backtest = nullptr, *region = nullptr;
    CLI::App *add = nullptr, *branches = nullptr, *remove = nullptr, *list = nullptr;
    CLI::App *event = nullptr, *event_add = nullptr, *event_import = nullptr,
             *event_remove = nullptr, *event_list = nullptr;
    admin::Event new_event;
    std::string db, code, name, file;
    std::vector<std::string> branch_list;
    int months = 12;
};

ForecastCommands::ForecastCommands(CLI::App& app) : s_(std::make_unique<State>()) {
    State& s = *s_;
    auto db_option = [&s](CLI::App* sub) {
        sub->add_option("--db", s.db, "banco de dados (padrão: o do servidor local)");
    };
    s.backtest = app.add_subcommand(
        "backtest", "prevê cada um dos últimos meses de cada loja com os meses antes dele e "
                    "mostra o WAPE de cada método");
    // The range repeats the 1 to 36 check of backtest_lines, so a bad value is refused while
    // parsing, before a database is opened.
    s.backtest->add_option("--months", s.months, "meses a prever (padrão 12)")
        ->check(CLI::Range(1, 36));
    db_option(s.backtest);

    s.region = app.add_subcommand("region", "regiões: grupos de filiais para o planejamento");
    // Exactly one subcommand must follow, so a bare "region" is a parse error and never reaches
    // run().
    s.region->require_subcommand(1);
    s.add = s.region->add_subcommand("add", "cadastra uma região");
    s.add->add_option("code", s.code, "código da região")->required();
    s.add->add_option("--name", s.name, "nome da região")->required();
    s.branches = s.region->add_subcommand("branches", "define as filiais da região");
    // Only the code is required. Without --branches the list stays empty, and set_region_branches
    // then removes every branch from the region. "0001;0002" is split into two entries.
    s.branches->add_option("code", s.code, "código da região")->required();
    s.branches->add_option("--branches", s.branch_list, "filiais (códigos, separados por ;)")
        ->delimiter(';');
    s.remove = s.region->add_subcommand("remove", "exclui a região (as filiais ficam)");
    s.remove->add_option("code", s.code, "código da região")->required();
    s.list = s.region->add_subcommand("list", "lista as regiões e suas filiais");
    for (CLI::App* sub : {s.add, s.branches, s.remove, s.list})
        db_option(sub);

    s.event = app.add_subcommand("event", "eventos que mudam as vendas de uma filial ou loja "
                                          "(feriados locais, fechamentos, promoções, pagamentos)");
    s.event->require_subcommand(1);
    s.event_add = s.event->add_subcommand("add", "cadastra um evento");
    s.event_add->add_option("--branch", s.new_event.branch, "filial")->required();
    // Optional: left empty, it makes insert_event store the event for the whole branch.
    s.event_add->add_option("--store", s.new_event.store, "loja (sem ela: todas da filial)");
    s.event_add->add_option("--from", s.new_event.first, "primeiro dia, AAAA-MM-DD")->required();
    s.event_add->add_option("--to", s.new_event.last, "último dia, AAAA-MM-DD")->required();
    s.event_add->add_option("--effect", s.new_event.effect_percent, "efeito em %, -100 = fechado")
        ->required();
    s.event_add->add_option("--name", s.new_event.name, "descrição")->required();
    s.event_import = s.event->add_subcommand(
        "import", "importa os eventos de um arquivo CSV (filial;loja;início;fim;efeito;descrição)");
    s.event_import->add_option("file", s.file, "arquivo")->required();
    s.event_remove = s.event->add_subcommand("remove", "exclui um evento");
    s.event_remove->add_option("code", s.code, "código do evento")->required();
    s.event_list = s.event->add_subcommand("list", "lista os eventos");
    for (CLI::App* sub : {s.event_add, s.event_import, s.event_remove, s.event_list})
        db_option(sub);
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
ForecastCommands::~ForecastCommands() = default;

// Testing the two groups is enough, since a parsed subcommand has its parent parsed as well.
bool ForecastCommands::chosen() const {
    return s_->backtest->parsed() || s_->region->parsed() || s_->event->parsed();
}

int ForecastCommands::run() {
    State& s = *s_;
    try {
        // Looks at the --db value as typed, before the environment is consulted. The warning goes
        // to stderr so that stdout carries only results.
        if (const std::string warning = password_on_command_line_warning(s.db); !warning.empty())
            std::cerr << "objvenda-server: aviso: " << warning << '\n';
        // An empty result here means no database was given, and the local server's default is used
        // instead.
        std::string db = database_from_environment(s.db);
        if (db.empty())
            db = default_database_url();
        // Needs the final database name and comes before any admin call, since each of those opens
        // its own Storage.
        keep_firebird_locks_private(db);
        // The pointers without a prefix (add, branches, remove, list) belong to the region group;
        // those of events start with event_. A new subcommand needs a branch here, otherwise it
        // would do nothing and return 0.
        if (s.backtest->parsed()) {
            for (const std::string& line : admin::backtest_lines(db, s.months))
                std::cout << line << '\n';
        } else if (s.add->parsed()) {
            admin::add_region(db, s.code, s.name);
            std::cout << "região " << s.code << " cadastrada\n";
        } else if (s.branches->parsed()) {
            admin::set_region_branches(db, s.code, s.branch_list);
            std::cout << "região " << s.code << ": " << s.branch_list.size() << " filial(is)\n";
        } else if (s.remove->parsed()) {
            admin::remove_region(db, s.code);
            std::cout << "região " << s.code << " excluída\n";
        } else if (s.list->parsed()) {
            for (const std::string& line : admin::list_regions(db))
                std::cout << line << '\n';
        } else if (s.event_add->parsed()) {
            // The generated code is printed because "event remove" asks for it; "event list" shows
            // it again.
            std::cout << "evento " << admin::add_event(db, s.new_event) << " cadastrado\n";
        } else if (s.event_import->parsed()) {
            std::cout << admin::import_events(db, s.file) << " evento(s) importado(s)\n";
        } else if (s.event_remove->parsed()) {
            admin::remove_event(db, s.code);
            std::cout << "evento " << s.code << " excluído\n";
        } else if (s.event_list->parsed()) {
            for (const std::string& line : admin::list_events(db))
                std::cout << line << '\n';
        }
    } catch (const std::exception& e) {
        // Validation errors from the admin functions arrive here as exceptions, with text already
        // meant for the user.
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace objv::server
