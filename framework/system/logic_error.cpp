#include "framework/system/logic_error.h"

namespace framework::system::logic_error {
namespace detail {

logic_category::logic_category() {
    register_category(*this, "logic");
}
logic_category::~logic_category() {
    unregister_category(*this);
}

const char* logic_category::name() const noexcept {
    return "logic";
}

std::string logic_category::message(int value) const {
    switch (value) {
        case ok:
            return "Everything seems ok";
        case ok_with_warnings:
            return "OK, but with warnings";
        case something_wrong:
            return "There is something wrong";
        case skipped:
            return "The operation was skipped";
        case not_supported:
            return "The request is not supported now";
        case invalid_argument:
            return "The request has invalid argument";
        case not_exist:
            return "The target item does not exist";
        case already_exists:
            return "The inserting item already exists";
        case not_permitted:
            return "The operation is not permitted";
        case canceled:
            return "The operation is canceled";
        case cannot_complete_soon:
            return "The operation can't complete soon";
        case multiple_items:
            return "There are multiple associated items";
        case no_memory:
            return "There is not enough memory";
        case io_busy:
            return "The io system is busy";
        case time_out:
            return "The operation is out of executing time";
        case try_again:
            return "The is something wrong, need try again";
        case too_busy:
            return "The requests come too busy";
        case no_data:
            return "It does not have any associated data";
        case invalid_type:
            return "The data type is invalid";
        case reach_end:
            return "Iteratorring reach the end";
        case out_of_range:
            return "resule out of range";
        case unknown_error:
            return "A unknown error occured";
        default:
            return "logic logic_error";
    }
}

}  // namespace detail

const boost::system::error_category& category() {
    // Boost compares categories that have no id by address, so codes are equal only if they refer
    // to this same object.
    static const detail::logic_category instance;
    return instance;
}

boost::system::error_code make_error_code(errors e) {
    return {static_cast<int>(e), category()};
}

}  // namespace framework::system::logic_error
