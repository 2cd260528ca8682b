// The costs of reading one file counted against its FileBudget (objv/sheets/daily_import.hpp):
// the readers charge as they go and the first limit passed ends the reading with a FileError.
#pragma once

#include "objv/sheets/daily_import.hpp"

#include <cstddef>
#include <cstdint>

namespace objv::sheets::detail {

class BudgetMeter {
public:
    explicit BudgetMeter(const FileBudget& budget) : budget_(budget) {}

    void row() {
        if (++rows_ > budget_.rows)
            refuse_rows();
    }
    void cell() {
        if (++cells_ > budget_.cells)
            refuse_cells();
    }
    void inflated(std::size_t bytes) {
        if ((inflated_ += bytes) > budget_.inflated_bytes)
            refuse_inflated();
    }
    void shared(std::size_t bytes) {
        if ((shared_ += bytes) > budget_.shared_string_bytes)
            refuse_shared();
    }

private:
    [[noreturn]] void refuse_rows() const;
    [[noreturn]] void refuse_cells() const;
    [[noreturn]] void refuse_inflated() const;
    [[noreturn]] void refuse_shared() const;

    const FileBudget& budget_;
    std::uint64_t rows_ = 0, cells_ = 0, inflated_ = 0, shared_ = 0;
};

} // namespace objv::sheets::detail
