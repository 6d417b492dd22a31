#pragma once
// Every error category the program uses can be found by its name, so an error code can travel
// as text ("<category name>:<value>") and be rebuilt on the other side.

#include <boost/system/error_code.hpp>

#include <string_view>

namespace framework::system {

using boost::system::error_category;
using boost::system::error_code;

// Categories enter the registry when they are first used and leave it when destroyed.
// boost's own two categories are listed under the names "system" and "GENERIC".
void register_category(const error_category& category, std::string_view name);
void unregister_category(const error_category& category);

// The first registered category whose name equals `name` byte for byte; the generic category
// when none does.
const error_category& find_category(std::string_view name);

// The name a category is registered under ("GENERIC" for boost's generic category).
std::string_view category_name(const error_category& category);

const error_category& system_category();
const error_category& generic_category();

}  // namespace framework::system
