/*
 * Defines the child-process outcomes as an enum that converts to a boost error_code of its own
 * category, so equal numbers here and in "logic" remain different codes.
 */
#pragma once
// The "process" category: outcomes of the child-process module.

#include "framework/system/error_category.h"

namespace framework::process::error {

enum errors {
    already_opened = 0,
    not_opened = 1,
    not_alive = 2,
    still_alive = 3,
};

namespace detail {
class process_category : public boost::system::error_category {
public:
    process_category();
    ~process_category();
    const char* name() const noexcept override;
    std::string message(int value) const override;
};
}  // namespace detail

const boost::system::error_category& category();
boost::system::error_code make_error_code(errors e);

}  // namespace framework::process::error

// Without this specialization an enumerator would not convert to error_code by itself;
// make_error_code would have to be called by name.
template <>
struct boost::system::is_error_code_enum<framework::process::error::errors> : std::true_type {};
