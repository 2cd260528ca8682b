#include "methods/dispatcher.hpp"

#include "methods/errors.hpp"
#include "methods/methods.hpp"
#include "methods/reply_text.hpp"
#include "access/access.hpp"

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

// How one call's log line reads; its reply went onto the reply text.
struct Outcome {
    std::string log_method; // only names of known methods: a caller cannot write into the log
    std::string log_text;
    spdlog::level::level_enum level = spdlog::level::info;
    bool succeeded = false;
};

Outcome failed(ReplyText& out, const nlohmann::json& id, int code, const std::string& message,
               std::string log_text, spdlog::level::level_enum level) {
    out.append(wire::dump_wire(wire::make_error(id, code, message)));
    return {"", std::move(log_text), level};
}

Outcome run_method(Storage& storage, const wire::RpcRequest& r, MethodFn fn,
                   const CallContext& context, ReplyText& out) {
    const std::size_t mark = out.size();
    Call call{r.method, r.params, storage, {}, context, r.id, out};
    Outcome outcome;
    try {
        require_method_of_role(context.who, r.method);
        const MethodResult result = fn(call);
        // A packet's rows are few where a method returns one (see methods.hpp), and its call may
        // have written: its reply is taken whatever the limits say.
        if (result)
            wire::append_packet_result(out.text(), out.watch_anyway(), r.id, *result);
        else if (out.size() == mark)
            out.append(wire::dump_wire(wire::make_result(r.id, nullptr)));
        outcome.log_text = "ok";
        outcome.succeeded = true;
    } catch (const InvalidCall& e) {
        out.cut(mark);
        outcome = failed(out, r.id, wire::rpc_code::invalid_params, e.what(), "inválida",
                         spdlog::level::warn);
    } catch (const Refusal& e) {
        out.cut(mark);
        outcome = failed(out, r.id, wire::rpc_code::refused, e.what(),
                         std::string("recusada: ") + e.what(), spdlog::level::info);
    } catch (const soci::soci_error& e) {
        out.cut(mark);
        outcome = failed(out, r.id, wire::rpc_code::internal_error,
                         "Erro no banco de dados do servidor de aplicação; nada foi gravado.",
                         "erro no banco de dados: " + first_line(e.what()), spdlog::level::err);
    } catch (const std::exception& e) {
        out.cut(mark);
        outcome = failed(out, r.id, wire::rpc_code::internal_error,
                         "Erro no servidor de aplicação; nada foi gravado.",
                         std::string("erro: ") + e.what(), spdlog::level::err);
    }
    outcome.log_method = r.method;
    if (!call.note.empty())
        outcome.log_text += " " + call.note;
    return outcome;
}

// A request read: its method run, or the method's name refused.
Outcome answer(Storage& storage, const wire::RpcRequest& r, const CallContext& context,
               ReplyText& out) {
    const std::size_t mark = out.size();
    MethodFn fn = find_method(r.method);
    Outcome outcome = fn ? run_method(storage, r, fn, context, out)
                         : failed(out, r.id, wire::rpc_code::method_not_found,
                                  "Método desconhecido: " + r.method + ".", "método desconhecido",
                                  spdlog::level::warn);
    // Even a failed notification is not answered.
    if (r.notification)
        out.cut(mark);
    return outcome;
}

// One request object of a call or of a batch.
Outcome run_request(Storage& storage, const nlohmann::json& request, const CallContext& context,
                    ReplyText& out) {
    wire::RpcRequest r;
    try {
        r = wire::parse_request(request);
    } catch (const wire::InvalidParams& e) {
        return failed(out, wire::readable_id(request), wire::rpc_code::invalid_params, e.what(),
                      "inválida: argumentos por nome", spdlog::level::warn);
    } catch (const wire::WireError& e) {
        return failed(out, wire::readable_id(request), wire::rpc_code::invalid_request, e.what(),
                      "inválida: não é JSON-RPC 2.0", spdlog::level::warn);
    }
    return answer(storage, r, context, out);
}

} // namespace

Dispatcher::Dispatcher(Storage& storage, std::shared_ptr<spdlog::logger> logger, bool log_ok_calls,
                       CallContext context, ReplyLimits limits)
    : storage_(storage), logger_(std::move(logger)), log_ok_calls_(log_ok_calls),
      context_(std::move(context)), memory_(limits.per_reply, limits.total) {}

std::optional<Dispatcher::Reply> Dispatcher::handle(std::string_view body,
                                                    const http::Identity& caller) {
    CallContext context = context_;
    context.who = caller.signed_in ? &*caller.signed_in : nullptr;
    auto start = std::chrono::steady_clock::now();
    auto logged = [&](Outcome out) {
        if (out.succeeded && !log_ok_calls_)
            out.level = spdlog::level::debug;
        if (logger_ && logger_->should_log(out.level)) {
            const auto now = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - start).count();
            start = now;
            // A call that did not go through says who made it, when the server knows.
            if (!out.succeeded && caller.signed_in)
                out.log_text += " (usuário " + caller.user + " de " + caller.address + ")";
            logger_->log(out.level, "{} {:.2f} ms {}",
                         out.log_method.empty() ? "-" : out.log_method, ms, out.log_text);
        }
    };
    auto reply = [](ReplyText& out) -> std::optional<Reply> {
        if (out.size() == 0)
            return std::nullopt;
        return Reply{out.take_text(), out.take_lease()};
    };

    // The common single call is read without the JSON tree; anything else goes the general way.
    if (const std::optional<wire::RpcRequest> plain = wire::read_plain_request(body)) {
        ReplyText out(memory_.lease());
        logged(answer(storage_, *plain, context, out));
        return reply(out);
    }
    ReplyText out(memory_.lease());
    wire::ParsedJson parsed = wire::parse_json(body);
    if (parsed.status == wire::ParsedJson::Status::TooDeep) {
        logged(failed(out, nullptr, wire::rpc_code::invalid_request,
                      "Chamada inválida: o JSON tem mais de " + std::to_string(wire::max_nesting) +
                          " níveis de aninhamento.",
                      "inválida: aninhamento", spdlog::level::warn));
        return reply(out);
    }
    if (parsed.status == wire::ParsedJson::Status::NotJson) {
        logged(failed(out, nullptr, wire::rpc_code::parse_error,
                      "Chamada inválida: o corpo não é JSON.", "inválida: não é JSON",
                      spdlog::level::warn));
        return reply(out);
    }
    const nlohmann::json& request = parsed.value;
    if (!request.is_array()) {
        logged(run_request(storage_, request, context, out));
        return reply(out);
    }

    if (request.empty() || request.size() > max_batch) {
        logged(failed(out, nullptr, wire::rpc_code::invalid_request,
                      request.empty() ? "Chamada inválida: lote vazio."
                                      : "Chamada inválida: lote com mais de " +
                                            std::to_string(max_batch) + " chamadas.",
                      "inválida: lote", spdlog::level::warn));
        return reply(out);
    }
    // Answered in order onto one text, notifications left out; nothing at all when all were
    // notifications. Once the replies so far fill the limit of one reply, the calls left are
    // not run: each gets the refusal, and nothing of it is written.
    ReplyText replies(memory_.lease(true));
    replies.append("[");
    bool answered = false;
    for (const nlohmann::json& one : request) {
        const std::size_t before = replies.size();
        if (answered)
            replies.append(",");
        const std::size_t mark = replies.size();
        if (!replies.full())
            logged(run_request(storage_, one, context, replies));
        else if (!one.is_object() || one.contains("id"))
            logged(failed(replies, wire::readable_id(one), wire::rpc_code::refused,
                          replies.message_when_full(),
                          "recusada sem executar: " + replies.message_when_full(),
                          spdlog::level::info));
        if (replies.size() == mark)
            replies.cut(before);
        else
            answered = true;
    }
    if (!answered)
        return std::nullopt;
    replies.append("]");
    return reply(replies);
}

} // namespace objv::server
