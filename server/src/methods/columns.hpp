// Column sizes of the schema and the packet fields built on them.
#pragma once

#include "objv/wire/packet.hpp"

#include <cstddef>

namespace objv::server {

inline constexpr std::size_t branch_size = 4;   // CDFILIAL
inline constexpr std::size_t store_size = 10;   // CDLOJA
inline constexpr std::size_t product_size = 10; // CDPRODUTO
inline constexpr std::size_t tree_size = 20;    // CDARVPROD
inline constexpr std::size_t product_name_size = 50;

// Sizes as the packets declare them (the same as the columns).
namespace field {
inline const wire::FieldDef branch{"CDFILIAL", wire::FieldType::String, 4};
inline const wire::FieldDef store{"CDLOJA", wire::FieldType::String, 10};
inline const wire::FieldDef date{"DTMETAVNDLOJ", wire::FieldType::Date, 0};
inline const wire::FieldDef day{"DIAVNDLOJ", wire::FieldType::String, 2};
inline const wire::FieldDef value{"VRMETAVNDLOJ", wire::FieldType::Float, 0};
inline const wire::FieldDef product{"CDPRODUTO", wire::FieldType::String, 10};
inline const wire::FieldDef quantity{"QTOBJPRODVENDA", wire::FieldType::Float, 0};
inline const wire::FieldDef tree{"CDARVPROD", wire::FieldType::String, 20};
inline const wire::FieldDef product_name{"NMPRODUTO", wire::FieldType::String, 50};
} // namespace field

} // namespace objv::server
