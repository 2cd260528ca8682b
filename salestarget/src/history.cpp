// "Histórico": who changed the loaded month's targets of the store, and when, as the server's
// audit trail tells it.
#include "Cli_vnd06800.hpp"

#include "objv/host/person.hpp"

#include <cstdio>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// Texts of this command alone: the screen's message table keeps the screen's own catalogue.
constexpr const char* kTitle = "Alterações dos objetivos do mês:";
constexpr const char* kNone = "Nenhuma alteração registrada para o mês.";

std::string text_at(const objv::wire::Row& r, std::size_t i) {
    const auto* s = std::get_if<std::string>(&r[i]);
    return s ? *s : std::string();
}

// "1.725,50", or "-" for none.
std::string amount(const objv::wire::Value& v) {
    const auto* d = std::get_if<double>(&v);
    if (!d)
        return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", *d);
    const std::string plain = buf;
    std::string digits = plain.substr(0, plain.size() - 3);
    std::string grouped;
    const std::size_t sign = digits.starts_with('-') ? 1 : 0;
    for (std::size_t i = sign; i < digits.size(); ++i) {
        if (i > sign && (digits.size() - i) % 3 == 0)
            grouped += '.';
        grouped += digits[i];
    }
    return digits.substr(0, sign) + grouped + "," + plain.substr(plain.size() - 2);
}

std::string operation(const std::string& code) {
    if (code == "I")
        return "inclusão";
    if (code == "A")
        return "alteração";
    if (code == "E")
        return "exclusão";
    if (code == "T")
        return "transferência";
    if (code == "D")
        return "transferência desfeita";
    if (code == "P")
        return "planejamento";
    if (code == "M")
        return "importação";
    if (code == "X")
        return "planejamento ou importação desfeito";
    if (code == "V")
        return "venda realizada";
    return code;
}

} // namespace

void TfrmObjtVenda::mnuHistoricoClick() {
    // The same branch, store and month as the loaded grid.
    const objv::wire::DataPacket p = call_server("getHistObjVenda", month_args());
    if (p.rows.empty()) {
        host::person().show_message(host::MsgKind::Information, kNone);
        return;
    }
    // NRAUDIT, DTAUDIT, CDUSUARIO, NMMETODO, CDOPERACAO, DTMETAVNDLOJ, CDPRODUTO, VRANTERIOR,
    // VRNOVO, NRLOTE
    std::string text = kTitle;
    for (const objv::wire::Row& r : p.rows) {
        const std::string when = text_at(r, 1); // "YYYY-MM-DD HH:MM:SS", UTC
        const auto* day = std::get_if<objv::wire::Date>(&r[5]);
        const std::string user = text_at(r, 2);
        const std::string product = text_at(r, 6);
        const unsigned d = day ? static_cast<unsigned>(day->day()) : 0u;
        const std::string day_text{static_cast<char>('0' + d / 10),
                                   static_cast<char>('0' + d % 10)};
        text += "\n" + when.substr(8, 2) + "/" + when.substr(5, 2) + "/" + when.substr(0, 4) + " " +
                when.substr(11, 5) + " UTC  " + (user.empty() ? "-" : user) + "  " +
                operation(text_at(r, 4)) + "  dia " + day_text +
                (product.empty() ? "" : " produto " + product) + ": " + amount(r[7]) + " → " +
                amount(r[8]);
    }
    host::person().show_message(host::MsgKind::Information, text);
}
