#pragma once
// The "logic" category: general outcomes of the base library's operations.

#include "framework/system/error_category.h"

namespace framework::system::logic_error {

enum errors {
    // Zero is what a boost error_code tests as no failure; ok_with_warnings and skipped are
    // non-zero and therefore test as failures.
    ok = 0,
    ok_with_warnings = 1,
    something_wrong = 2,
    skipped = 3,
    not_supported = 4,
    invalid_argument = 5,
    not_exist = 6,
    already_exists = 7,
    not_permitted = 8,
    canceled = 9,
    cannot_complete_soon = 10,
    multiple_items = 11,
    no_memory = 12,
    io_busy = 13,
    time_out = 14,
    try_again = 15,
    too_busy = 16,
    no_data = 17,
    invalid_type = 18,
    reach_end = 19,
    out_of_range = 20,
    unknown_error = 99,
};

namespace detail {
class logic_category : public boost::system::error_category {
public:
    logic_category();
    ~logic_category();
    const char* name() const noexcept override;
    std::string message(int value) const override;
};
}  // namespace detail

const boost::system::error_category& category();
boost::system::error_code make_error_code(errors e);

}  // namespace framework::system::logic_error

template <>
struct boost::system::is_error_code_enum<framework::system::logic_error::errors> : std::true_type {
};
