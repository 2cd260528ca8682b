// The two ways a call fails before anything is written, and the texts the user reads.
#pragma once

#include <stdexcept>
#include <string>

namespace objv::server {

// A business rule refused the call; the message goes to the user as it is.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The call itself is malformed (argument count, type, size); the message names the method and
// the argument.
class InvalidCall : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts of the refusals, in the screens' language.
namespace msg {
inline constexpr const char* day_exists = "Dia já cadastrado.";
inline constexpr const char* product_target_exists = "Produto já cadastrado para a Data informada.";
inline constexpr const char* store_not_found = "Loja não cadastrada.";
inline constexpr const char* product_not_found = "Produto não cadastrado.";
inline constexpr const char* stale_row = "Registro alterado ou excluído por outro usuário.";
inline constexpr const char* destination_has_targets =
    "Já existem dados gravados para o período destino informado";
inline constexpr const char* origin_empty = "Não existem dados para origem informada.";
inline constexpr const char* periods_differ =
    "Período origem e período destino devem ter o mesmo número de dias.";
inline constexpr const char* origin_reversed =
    "Final do período origem não pode ser menor que início do período origem.";
inline constexpr const char* destination_reversed =
    "Final do período destino não pode ser menor que início do período destino.";
inline constexpr const char* uplift_range = "Reajuste deve estar entre -99,99 e 1000 %.";
} // namespace msg

} // namespace objv::server
