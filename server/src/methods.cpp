/*
 * Connects the method names that calls carry to the functions that answer them, through one
 * constant table that both the lookup and the listing read, so an entry added there reaches both.
 */
#include "methods.hpp"

#include <array>
#include <utility>

namespace objv::server {

namespace {

// The size must follow the entries: one too many does not compile, one too few leaves an empty
// name with a null function.
constexpr std::array<std::pair<std::string_view, MethodFn>, 21> table = {{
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
    {"getResumoObjVenda", &get_resumo_obj_venda},
    {"getPlanilhaObjVenda", &get_planilha_obj_venda},
    {"getPlanilhaComparativo", &get_planilha_comparativo},
    {"setPlanilhaObjVenda", &set_planilha_obj_venda},
}};

} // namespace

MethodFn find_method(std::string_view name) {
    // Case counts: "SetObjVenda" is found, "setObjVenda" gives nullptr.
    for (const auto& [n, fn] : table)
        if (n == name)
            return fn;
    return nullptr;
}

// In table order; the views point at string literals, so they stay valid.
std::vector<std::string_view> method_names() {
    std::vector<std::string_view> names;
    for (const auto& entry : table)
        names.push_back(entry.first);
    return names;
}

} // namespace objv::server
