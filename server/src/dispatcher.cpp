#include "dispatcher.hpp"

#include "errors.hpp"
#include "methods.hpp"

#include "objv/wire/json.hpp"

#include <spdlog/spdlog.h>

#include <chrono>

namespace objv::server {

namespace {

// The first line of a database error: later lines (PostgreSQL's DETAIL) may quote row values.
std::string first_line(const char* what) {
    std::string s(what);
    return s.substr(0, s.find('\n'));
}

// What one call produced, and how its log line reads.
struct Outcome {
    std::string reply;
    std::string log_method; // only names of known methods: a caller cannot write into the log
    std::string log_text;
    spdlog::level::level_enum level = spdlog::level::info;
};

Outcome failed(const nlohmann::json& id, int code, const std::string& message, std::string log_text,
               spdlog::level::level_enum level) {
    return {wire::dump_wire(wire::make_error(id, code, message)), "", std::move(log_text), level};
}

Outcome run_method(Storage& storage, const CallContext& context, const wire::RpcRequest& r,
                   MethodFn fn) {
    Call call{r.method, r.params, storage, {}, context};
    Outcome out;
    try {
        const MethodResult result = fn(call);
        out.reply = result ? wire::dump_packet_result(r.id, *result)
                           : wire::dump_wire(wire::make_result(r.id, nullptr));
        out.log_text = "ok";
    } catch (const InvalidCall& e) {
        out =
            failed(r.id, wire::rpc_code::invalid_params, e.what(), "inválida", spdlog::level::warn);
    } catch (const Refusal& e) {
        out = failed(r.id, wire::rpc_code::refused, e.what(), std::string("recusada: ") + e.what(),
                     spdlog::level::info);
    } catch (const soci::soci_error& e) {
        out = failed(r.id, wire::rpc_code::internal_error,
                     "Erro no banco de dados do servidor de aplicação; nada foi gravado.",
                     "erro no banco de dados: " + first_line(e.what()), spdlog::level::err);
    } catch (const std::exception& e) {
        out = failed(r.id, wire::rpc_code::internal_error,
                     "Erro no servidor de aplicação; nada foi gravado.",
                     std::string("erro: ") + e.what(), spdlog::level::err);
    }
    out.log_method = r.method;
    if (!call.note.empty())
        out.log_text += " " + call.note;
    return out;
}

Outcome run(Storage& storage, const CallContext& context, std::string_view body) {
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded())
        return failed(nullptr, wire::rpc_code::parse_error, "Chamada inválida: o corpo não é JSON.",
                      "inválida: não é JSON", spdlog::level::warn);
    wire::RpcRequest r;
    try {
        r = wire::parse_request(request);
    } catch (const wire::WireError& e) {
        return failed(nullptr, wire::rpc_code::invalid_request, e.what(),
                      "inválida: não é JSON-RPC 2.0", spdlog::level::warn);
    }
    MethodFn fn = find_method(r.method);
    if (!fn)
        return failed(r.id, wire::rpc_code::method_not_found,
                      "Método desconhecido: " + r.method + ".", "método desconhecido",
                      spdlog::level::warn);
    return run_method(storage, context, r, fn);
}

} // namespace

Dispatcher::Dispatcher(Storage& storage, std::shared_ptr<spdlog::logger> logger,
                       CallContext context)
    : storage_(storage), logger_(std::move(logger)), context_(std::move(context)) {}

std::string Dispatcher::handle(std::string_view body, const Identity* who) {
    const auto start = std::chrono::steady_clock::now();
    CallContext context = context_;
    context.who = who;
    Outcome out = run(storage_, context, body);
    if (logger_) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        logger_->log(out.level, "{} {:.2f} ms {}", out.log_method.empty() ? "-" : out.log_method,
                     ms, out.log_text);
    }
    return std::move(out.reply);
}

} // namespace objv::server
