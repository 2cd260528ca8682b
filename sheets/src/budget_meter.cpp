/*
 * Builds the messages that end a reading once one of BudgetMeter's running totals passes its
 * limit. The inline charges in the header come here only past that point, so no text is put
 * together while a file stays within budget. Each message quotes the limit, not the count reached.
 */
#include "budget_meter.hpp"

#include <string>

namespace objv::sheets::detail {

namespace {

// "2000000" -> "2.000.000", as the person reads a count.
std::string grouped(std::uint64_t n) {
    // Going from the right, each dot lands left of the earlier ones, so the positions still to
    // visit do not shift: "16000000" gets dots at 5 and then at 2, giving "16.000.000".
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, '.');
    return digits;
}

std::string mib(std::uint64_t bytes) {
    return grouped(bytes >> 20) + " MiB";
}

constexpr const char* split_it = ", o limite de uma importação; divida-o em arquivos menores.";

} // namespace

void BudgetMeter::refuse_rows() const {
    throw FileError("O arquivo passa de " + grouped(budget_.rows) + " linhas" + split_it);
}

void BudgetMeter::refuse_cells() const {
    throw FileError("O arquivo passa de " + grouped(budget_.cells) + " células" + split_it);
}

void BudgetMeter::refuse_inflated() const {
    throw FileError("O arquivo XLSX descompactado passa de " + mib(budget_.inflated_bytes) +
                    split_it);
}

void BudgetMeter::refuse_shared() const {
    throw FileError("O arquivo XLSX tem textos demais para uma tabela de objetivos (mais de " +
                    mib(budget_.shared_string_bytes) + ").");
}

} // namespace objv::sheets::detail
