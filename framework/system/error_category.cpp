#include "framework/system/error_category.h"

#include <string>
#include <utility>
#include <vector>

namespace framework::system {
namespace {

struct Entry {
    const error_category* category;
    std::string name;
};

// Categories in the order they were first used. Registration happens at start-up and on the
// window thread only, so the list takes no lock.
std::vector<Entry>& entries() {
    static std::vector<Entry> list = [] {
        std::vector<Entry> initial;
        initial.push_back({&boost::system::system_category(), "system"});
        initial.push_back({&boost::system::generic_category(), "GENERIC"});
        return initial;
    }();
    return list;
}

}  // namespace

// A category already listed keeps its first name; a second call with another name changes nothing.
void register_category(const error_category& category, std::string_view name) {
    auto& list = entries();
    for (const auto& e : list) {
        if (e.category == &category) return;
    }
    list.push_back({&category, std::string(name)});
}

void unregister_category(const error_category& category) {
    auto& list = entries();
    std::erase_if(list, [&](const Entry& e) { return e.category == &category; });
    // erase_if keeps the vector's capacity; the swap with an empty vector gives the memory back.
    if (list.empty()) std::vector<Entry>().swap(list);
}

const error_category& find_category(std::string_view name) {
    for (const auto& e : entries()) {
        if (e.name == name) return *e.category;
    }
    return generic_category();
}

// For a listed category the view points into the entry's own string, so it holds only until the
// list next changes.
std::string_view category_name(const error_category& category) {
    for (const auto& e : entries()) {
        if (e.category == &category) return e.name;
    }
    return category.name();
}

const error_category& system_category() {
    return boost::system::system_category();
}

const error_category& generic_category() {
    register_category(boost::system::generic_category(), "GENERIC");
    return boost::system::generic_category();
}

}  // namespace framework::system
