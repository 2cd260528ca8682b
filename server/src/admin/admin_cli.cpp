/*
 * Turns the administration subcommands into calls on the admin functions. The constructor binds
 * each option to a field of State, and parsing the command line, which is left to the owner of
 * `app`, fills those fields. Only after that do chosen() and run() have meaning: run() settles
 * which database to use, carries out one subcommand and prints its result. Passwords are not
 * options; they are read from standard input when the command runs.
 */
#include "admin/admin_cli.hpp"

#include "objv/server/admin.hpp"
#include "objv/server/database.hpp"

#include "storage/database_source.hpp"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace objv::server {

namespace {

// One line from standard input; on a terminal without echo, after a prompt on stderr.
std::string read_line_quietly(const char* prompt) {
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::cerr << prompt << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Only ECHO is cleared, so erasing a typed character still works. TCSAFLUSH also throws
        // away anything typed before the prompt.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (tty) {
        // Restored before the check for missing input below, so that the exception does not leave
        // the terminal without echo.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter that ended the line was not echoed either, so the cursor is moved on by hand.
        std::cerr << '\n';
    }
    // Reading fails only when the input ends before any character; a last line without a newline
    // still counts. An empty line passes here and is left to the password length check.
    if (!got)
        throw std::runtime_error("Nenhuma senha lida da entrada padrão.");
    // A line piped from a file with CRLF endings keeps its '\r', which would otherwise become part
    // of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The new password, typed twice on a terminal; one line when piped.
std::string read_new_password() {
    std::string first = read_line_quietly("Senha: ");
    // The terminal test comes first, so piped input is not asked for a second line; with just one
    // line there, that read would throw.
    if (isatty(STDIN_FILENO) && read_line_quietly("Repita a senha: ") != first)
        throw std::runtime_error("As senhas digitadas não conferem.");
    return first;
}

} // namespace

// CLI11 keeps references to these fields and writes to them while parsing, so they must not move:
// they live on the heap for as long as AdminCommands does. Several subcommands share a field, such
// as `name` or `branch`. The App pointers are not owned here; they belong to the parent app.
struct AdminCommands::State {
    CLI::App* user = nullptr;
    CLI::App *add = nullptr, *passwd = nullptr, *disable = nullptr, *list = nullptr;
    CLI::App *audit = nullptr, *undo = nullptr, *approve = nullptr, *reopen = nullptr;
    std::string db, name, role, branch, store, first, last, batch, month, reason;
    bool replace = false;
    std::vector<std::string> branches;
};

AdminCommands::AdminCommands(CLI::App& app) : s_(std::make_unique<State>()) {
    State& s = *s_;
    auto db_option = [&s](CLI::App* sub) {
        sub->add_option("--db", s.db, "banco de dados (padrão: o do servidor local)");
    };
    s.user = app.add_subcommand("user", "usuários do servidor com entrada (--sign-in)");
    // Exactly one of the four must follow "user", so once parsing succeeds run() finds one of them
    // parsed.
    s.user->require_subcommand(1);
    s.add = s.user->add_subcommand("add", "cadastra um usuário; a senha vem do terminal ou da "
                                          "entrada padrão");
    s.add->add_option("name", s.name, "nome do usuário")->required();
    s.add->add_option("--role", s.role, "leitura, planejador, aprovador, administrador ou integracao")
        ->required();
    // Optional: without it the user gets no branch. "0001;0002" gives two codes, and a shell needs
    // the quotes because of the semicolon.
    s.add->add_option("--branches", s.branches, "filiais do usuário (códigos)")->delimiter(';');
    s.passwd = s.user->add_subcommand("passwd", "troca a senha (lida do terminal ou da entrada "
                                                "padrão) e encerra as sessões do usuário");
    s.passwd->add_option("name", s.name, "nome do usuário")->required();
    s.disable = s.user->add_subcommand("disable", "impede a entrada do usuário e encerra suas "
                                                  "sessões");
    s.disable->add_option("name", s.name, "nome do usuário")->required();
    s.list = s.user->add_subcommand("list", "lista os usuários");
    for (CLI::App* sub : {s.add, s.passwd, s.disable, s.list})
        db_option(sub);

    s.audit = app.add_subcommand("audit", "alterações das metas de uma loja num período");
    s.audit->add_option("--branch", s.branch, "filial")->required();
    s.audit->add_option("--store", s.store, "loja")->required();
    s.audit->add_option("--from", s.first, "primeiro dia, AAAA-MM-DD")->required();
    s.audit->add_option("--to", s.last, "último dia, AAAA-MM-DD")->required();
    db_option(s.audit);

    s.undo = app.add_subcommand(
        "undo", "desfaz uma transferência, um planejamento ou uma importação (o lote que audit "
                "mostra)");
    s.undo->add_option("batch", s.batch, "lote")->required();
    db_option(s.undo);

    s.approve = app.add_subcommand("approve", "aprova o mês de uma filial e guarda o plano "
                                              "original; as metas do mês ficam bloqueadas");
    s.reopen = app.add_subcommand("reopen", "reabre o mês aprovado de uma filial");
    for (CLI::App* sub : {s.approve, s.reopen}) {
        sub->add_option("--branch", s.branch, "filial")->required();
        sub->add_option("--month", s.month, "mês, MM/AAAA")->required();
        db_option(sub);
    }
    s.approve->add_flag("--replace-original", s.replace,
                        "substitui o plano original de uma aprovação anterior");
    s.reopen->add_option("--reason", s.reason, "motivo da reabertura (vai para a auditoria)")
        ->required();
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
AdminCommands::~AdminCommands() = default;

bool AdminCommands::chosen() const {
    // Testing `user` covers its four subcommands, which can only be parsed beneath it.
    return s_->user->parsed() || s_->audit->parsed() || s_->undo->parsed() ||
           s_->approve->parsed() || s_->reopen->parsed();
}

int AdminCommands::run() {
    State& s = *s_;
    try {
        // Looks at --db as typed, before it is replaced by the database finally used. It only
        // warns; the command goes on.
        if (const std::string warning = password_on_command_line_warning(s.db); !warning.empty())
            std::cerr << "objvenda-server: aviso: " << warning << '\n';
        std::string db = database_from_environment(s.db);
        if (db.empty())
            db = default_database_url();
        // Needs the final `db`, and comes before the branches below, which open the database.
        keep_firebird_locks_private(db);
        if (s.add->parsed()) {
            // The password is an argument, so it is read before add_user starts: an unknown role
            // or a taken name is reported only after it has been typed.
            admin::add_user(db, s.name, s.role, s.branches, read_new_password());
            std::cout << "usuário " << s.name << " cadastrado\n";
        } else if (s.passwd->parsed()) {
            admin::set_password(db, s.name, read_new_password());
            std::cout << "senha de " << s.name << " trocada\n";
        } else if (s.disable->parsed()) {
            admin::disable_user(db, s.name);
            std::cout << "usuário " << s.name << " desativado\n";
        } else if (s.list->parsed()) {
            for (const std::string& line : admin::list_users(db))
                std::cout << line << '\n';
        } else if (s.audit->parsed()) {
            for (const std::string& line :
                 admin::audit_lines(db, s.branch, s.store, s.first, s.last))
                std::cout << line << '\n';
        } else if (s.undo->parsed()) {
            const long long n = admin::undo_batch(db, s.batch, admin::operator_name());
            std::cout << "lote " << s.batch << " desfeito: " << n << " registros\n";
        } else if (s.approve->parsed()) {
            const long long n =
                admin::approve_month(db, s.branch, s.month, s.replace, admin::operator_name());
            std::cout << "mês " << s.month << " da filial " << s.branch << " aprovado";
            // With a count of zero the sentence ends at "aprovado", without mentioning the
            // original plan.
            if (n > 0)
                std::cout << ": " << n << " metas no plano original";
            std::cout << '\n';
        } else if (s.reopen->parsed()) {
            admin::reopen_month(db, s.branch, s.month, s.reason, admin::operator_name());
            std::cout << "mês " << s.month << " da filial " << s.branch << " reaberto\n";
        }
    } catch (const std::exception& e) {
        // Also catches what the password reading throws, so a mismatch ends as a message and
        // status 1.
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace objv::server
