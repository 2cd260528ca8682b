/*
 * Turns a request body into a reply body and logs the outcome of each call. A body the quick
 * reader accepts goes straight to the method lookup; anything else is parsed into a JSON tree, and
 * its single request, or each element of a batch, is checked before it gets there. The method then
 * runs with its exceptions turned into error replies. Each outcome passes through the logging step
 * in handle(), which hands back the reply text. An empty text means there is nothing to send, and
 * handle() turns it into nullopt or leaves it out of the batch.
 */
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
    // Without a line break find() gives npos and the whole text is kept; "ERROR: a\nDETAIL: b"
    // becomes "ERROR: a".
    return s.substr(0, s.find('\n'));
}

// What one call produced, and how its log line reads.
struct Outcome {
    std::string reply;      // empty for a notification: nothing is answered
    std::string log_method; // only names of known methods: a caller cannot write into the log
    std::string log_text;
    spdlog::level::level_enum level = spdlog::level::info;
    bool succeeded = false;
};

Outcome failed(const nlohmann::json& id, int code, const std::string& message, std::string log_text,
               spdlog::level::level_enum level) {
    // The method name stays empty and `succeeded` keeps its default of false. run_method() fills
    // in the name afterwards; other failures are logged with "-" in its place.
    return {wire::dump_wire(wire::make_error(id, code, message)), "", std::move(log_text), level};
}

Outcome run_method(Storage& storage, const wire::RpcRequest& r, MethodFn fn,
                   const CallContext& context) {
    Call call{r.method, r.params, storage, {}, context, r.id, {}};
    Outcome out;
    try {
        const MethodResult result = fn(call);
        // A packet returned by the method wins over text it left in call.reply. With neither, the
        // result is an explicit null, because an empty reply would be taken for a notification and
        // the caller would get no answer.
        if (result)
            out.reply = wire::dump_packet_result(r.id, *result);
        else if (!call.reply.empty())
            out.reply = std::move(call.reply);
        else
            out.reply = wire::dump_wire(wire::make_result(r.id, nullptr));
        out.log_text = "ok";
        out.succeeded = true;
    } catch (const InvalidCall& e) {
        out =
            failed(r.id, wire::rpc_code::invalid_params, e.what(), "inválida", spdlog::level::warn);
    } catch (const Refusal& e) {
        out = failed(r.id, wire::rpc_code::refused, e.what(), std::string("recusada: ") + e.what(),
                     spdlog::level::info);
    } catch (const soci::soci_error& e) {
        // The caller gets a fixed text and the database's own words go only to the log. This
        // handler has to come before the one for std::exception, a base of soci_error, which would
        // otherwise catch it first.
        out = failed(r.id, wire::rpc_code::internal_error,
                     "Erro no banco de dados do servidor de aplicação; nada foi gravado.",
                     "erro no banco de dados: " + first_line(e.what()), spdlog::level::err);
    } catch (const std::exception& e) {
        out = failed(r.id, wire::rpc_code::internal_error,
                     "Erro no servidor de aplicação; nada foi gravado.",
                     std::string("erro: ") + e.what(), spdlog::level::err);
    }
    // Set after the handlers because failed() replaces the whole outcome. The note is added for
    // failures too, since `call` lives outside the try block.
    out.log_method = r.method;
    if (!call.note.empty())
        out.log_text += " " + call.note;
    return out;
}

// A request read: its method run, or the method's name refused.
Outcome answer(Storage& storage, const wire::RpcRequest& r, const CallContext& context) {
    MethodFn fn = find_method(r.method);
    Outcome out = fn ? run_method(storage, r, fn, context)
                     : failed(r.id, wire::rpc_code::method_not_found,
                              "Método desconhecido: " + r.method + ".", "método desconhecido",
                              spdlog::level::warn);
    // Even a failed notification is not answered.
    if (r.notification)
        out.reply.clear();
    return out;
}

// One request object of a call or of a batch.
Outcome run_request(Storage& storage, const nlohmann::json& request, const CallContext& context) {
    wire::RpcRequest r;
    try {
        r = wire::parse_request(request);
    } catch (const wire::InvalidParams& e) {
        // `r` is assigned only when parsing succeeds, so here the id has to come from the raw
        // request.
        return failed(wire::readable_id(request), wire::rpc_code::invalid_params, e.what(),
                      "inválida: argumentos por nome", spdlog::level::warn);
    } catch (const wire::WireError& e) {
        return failed(wire::readable_id(request), wire::rpc_code::invalid_request, e.what(),
                      "inválida: não é JSON-RPC 2.0", spdlog::level::warn);
    }
    return answer(storage, r, context);
}

} // namespace

Dispatcher::Dispatcher(Storage& storage, std::shared_ptr<spdlog::logger> logger, bool log_ok_calls,
                       CallContext context)
    : storage_(storage), logger_(std::move(logger)), log_ok_calls_(log_ok_calls),
      context_(std::move(context)) {}

std::optional<std::string> Dispatcher::handle(std::string_view body, const http::Identity& caller) {
    CallContext context = context_;
    // Points into `caller`, so this per-call copy of the context must not be kept beyond handle().
    // The shared context_ is left untouched.
    context.who = caller.signed_in ? &*caller.signed_in : nullptr;
    auto start = std::chrono::steady_clock::now();
    auto logged = [&](Outcome out) {
        // Lowered before the should_log() test, so a logger set to info skips the formatting of
        // successful calls altogether.
        if (out.succeeded && !log_ok_calls_)
            out.level = spdlog::level::debug;
        if (logger_ && logger_->should_log(out.level)) {
            const auto now = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - start).count();
            // Restarting the clock makes the next line of a batch count from this one instead of
            // from the arrival of the whole body.
            start = now;
            // A call that did not go through says who made it, when the server knows.
            if (!out.succeeded && caller.signed_in)
                out.log_text += " (usuário " + caller.user + " de " + caller.address + ")";
            logger_->log(out.level, "{} {:.2f} ms {}",
                         out.log_method.empty() ? "-" : out.log_method, ms, out.log_text);
        }
        return std::move(out.reply);
    };

    // The common single call is read without the JSON tree; anything else goes the general way.
    if (const std::optional<wire::RpcRequest> plain = wire::read_plain_request(body)) {
        std::string reply = logged(answer(storage_, *plain, context));
        return reply.empty() ? std::nullopt : std::optional(std::move(reply));
    }
    wire::ParsedJson parsed = wire::parse_json(body);
    if (parsed.status == wire::ParsedJson::Status::TooDeep)
        return logged(failed(nullptr, wire::rpc_code::invalid_request,
                             "Chamada inválida: o JSON tem mais de " +
                                 std::to_string(wire::max_nesting) + " níveis de aninhamento.",
                             "inválida: aninhamento", spdlog::level::warn));
    if (parsed.status == wire::ParsedJson::Status::NotJson)
        return logged(failed(nullptr, wire::rpc_code::parse_error,
                             "Chamada inválida: o corpo não é JSON.", "inválida: não é JSON",
                             spdlog::level::warn));
    const nlohmann::json& request = parsed.value;
    if (!request.is_array()) {
        std::string reply = logged(run_request(storage_, request, context));
        return reply.empty() ? std::nullopt : std::optional(std::move(reply));
    }

    // The size is checked before the loop, so a batch of 101 calls runs none of them and gets one
    // error object, not an array.
    if (request.empty() || request.size() > max_batch)
        return logged(failed(nullptr, wire::rpc_code::invalid_request,
                             request.empty() ? "Chamada inválida: lote vazio."
                                             : "Chamada inválida: lote com mais de " +
                                                   std::to_string(max_batch) + " chamadas.",
                             "inválida: lote", spdlog::level::warn));
    // Answered in order, notifications left out; nothing at all when all were notifications.
    std::string replies;
    for (const nlohmann::json& one : request) {
        std::string reply = logged(run_request(storage_, one, context));
        if (reply.empty())
            continue;
        // The opening bracket is written with the first actual reply, so leading notifications
        // leave no stray comma: replies A and B grow as "[A", then "[A,B", and the return closes
        // the array.
        replies += replies.empty() ? '[' : ',';
        replies += reply;
    }
    if (replies.empty())
        return std::nullopt;
    return replies + ']';
}

} // namespace objv::server
