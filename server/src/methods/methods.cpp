/*
 * Maps method names to the functions that serve them, through one constant table that both the
 * lookup and the name listing read, so the two can't disagree. A second, shorter list marks the
 * methods that write actual sales. It is matched by name alone, independently of the table, so a
 * method renamed in one must be renamed in the other.
 */
#include "methods/methods.hpp"

#include <array>
#include <utility>

namespace objv::server {

namespace {

// The declared size must equal the number of entries: an extra one won't compile, while a missing
// one leaves a pair with an empty name and a null function, which the name listing would include.
constexpr std::array<std::pair<std::string_view, MethodFn>, 32> table = {{
    {"getObjVenda", &get_obj_venda},
    {"SetObjVenda", &set_obj_venda},
    {"getSugereDia", &get_sugere_dia},
    {"getConfereDia", &get_confere_dia},
    {"getMETAVNDPRODLOJA", &get_meta_vnd_prod_loja},
    {"setMETAVNDPRODLOJA", &set_meta_vnd_prod_loja},
    {"GetProduto", &get_produto},
    {"GetRestProd", &get_rest_prod},
    {"getTestaObj", &get_testa_obj},
    {"getMetaVndLoja", &get_meta_vnd_loja},
    {"getConfMetaVndLoja", &get_conf_meta_vnd_loja},
    {"getHistObjVenda", &get_hist_obj_venda},
    {"setDesfazTransferencia", &set_desfaz_transferencia},
    {"setDesfazLote", &set_desfaz_lote},
    {"getLotes", &get_lotes},
    {"setPlanHistorico", &set_plan_historico},
    {"setPlanDistribui", &set_plan_distribui},
    {"setPlanPrevisao", &set_plan_previsao},
    {"setPlanTotalRede", &set_plan_total_rede},
    {"getResumoObjVenda", &get_resumo_obj_venda},
    {"setVendaRealizada", &set_venda_realizada},
    {"getVendaRealizada", &get_venda_realizada},
    {"getVndRealProdLoja", &get_vnd_real_prod_loja},
    {"getAcompObjVenda", &get_acomp_obj_venda},
    {"setAprovaMes", &set_aprova_mes},
    {"setReabreMes", &set_reabre_mes},
    {"getAprovacoes", &get_aprovacoes},
    {"getHistAprovacao", &get_hist_aprovacao},
    {"getMesesAprovados", &get_meses_aprovados},
    {"getPlanilhaObjVenda", &get_planilha_obj_venda},
    {"getPlanilhaComparativo", &get_planilha_comparativo},
    {"setPlanilhaObjVenda", &set_planilha_obj_venda},
}};

// What an integration user may call: writing actual sales, and nothing else.
constexpr std::array<std::string_view, 1> sales_writes = {"setVendaRealizada"};

} // namespace

// Case counts, and the names mix styles: "GetProduto" is found, "getProduto" is not.
MethodFn find_method(std::string_view name) {
    for (const auto& [n, fn] : table)
        if (n == name)
            return fn;
    return nullptr;
}

bool is_sales_write(std::string_view name) {
    for (std::string_view n : sales_writes)
        if (n == name)
            return true;
    return false;
}

// The views point at string literals, so they outlive the returned vector.
std::vector<std::string_view> method_names() {
    std::vector<std::string_view> names;
    for (const auto& entry : table)
        names.push_back(entry.first);
    return names;
}

} // namespace objv::server
