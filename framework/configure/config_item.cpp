/*
 * Adapts variables of four types to one interface that sets them from text. Each factory wraps a
 * variable in the item for its type and returns it as a ConfigItem, so a ConfigModule can keep and
 * set items without knowing the type behind them. The items hold references, so a variable must
 * outlive its item.
 */
#include "framework/configure/config_store.h"
#include "framework/configure/number_text.h"

namespace framework::configure {
namespace {

template <class T>
class NumberItem final : public ConfigItem {
public:
    explicit NumberItem(T& variable) : m_variable(variable) {}
    // A text that does not convert leaves the variable as it was.
    void set(const std::string& value) override { (void)readNumber(value, m_variable); }

private:
    T& m_variable;
};

class BooleanItem final : public ConfigItem {
public:
    explicit BooleanItem(bool& variable) : m_variable(variable) {}
    // Unlike a number, a text that is not recognised still changes the variable: "yes" or "TRUE"
    // sets it to false.
    void set(const std::string& value) override { m_variable = readBoolean(value); }

private:
    bool& m_variable;
};

class TextItem final : public ConfigItem {
public:
    explicit TextItem(std::string& variable) : m_variable(variable) {}
    void set(const std::string& value) override { m_variable = value; }

private:
    std::string& m_variable;
};

}  // namespace

std::unique_ptr<ConfigItem> ConfigItem::integer(std::int32_t& variable) {
    return std::make_unique<NumberItem<std::int32_t>>(variable);
}

std::unique_ptr<ConfigItem> ConfigItem::unsignedInteger(std::uint32_t& variable) {
    return std::make_unique<NumberItem<std::uint32_t>>(variable);
}

std::unique_ptr<ConfigItem> ConfigItem::boolean(bool& variable) {
    return std::make_unique<BooleanItem>(variable);
}

std::unique_ptr<ConfigItem> ConfigItem::text(std::string& variable) {
    return std::make_unique<TextItem>(variable);
}

}  // namespace framework::configure
