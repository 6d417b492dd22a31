#include "framework/system/process_error.h"

namespace framework::process::error {
namespace detail {

process_category::process_category() {
    system::register_category(*this, "process");
}
process_category::~process_category() {
    system::unregister_category(*this);
}

const char* process_category::name() const noexcept {
    return "process";
}

std::string process_category::message(int value) const {
    switch (value) {
        case already_opened:
            return "Process has already opened";
        case not_opened:
            return "Process has not opened";
        case not_alive:
            return "Process not alive";
        case still_alive:
            return "Process still alive";
        default:
            return "Process other error";
    }
}

}  // namespace detail

const boost::system::error_category& category() {
    static const detail::process_category instance;
    return instance;
}

boost::system::error_code make_error_code(errors e) {
    return {static_cast<int>(e), category()};
}

}  // namespace framework::process::error
