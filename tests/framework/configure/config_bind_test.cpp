/*
 * Checks how values from a configuration store reach the variables and items bound to it. The
 * fixture adds one default line to a store whose ini file is not created, and a test then fetches
 * the module and binds a key, which converts and assigns the value at once. Tables cover number
 * and boolean conversion. The later tests cover missing keys, late defaults, replaced items and
 * what outlives the store.
 */
#include "framework/configure/config_store.h"
#include "framework/configure/number_text.h"
#include "framework/system/logic_error.h"
#include "tests/framework/configure/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using framework::configure::ConfigItem;
using framework::configure::ConfigStore;

// A store whose default layer holds "M.k=<value>".
class Bound : public testing::Test {
protected:
    ConfigStore& storeWith(const std::string& value) {
        m_store.addDefault("M.k=" + value);
        return m_store;
    }
    tagora_test::TempFolder m_folder;
    // Has to stay below m_folder: members are initialised in order of declaration, and this
    // initialiser already calls the folder.
    ConfigStore m_store{m_folder.file("absent.ini")};
};

struct IntegerCase {
    const char* text;
    std::int32_t expected;  // the variable starts at 77
};

class IntegerBinding : public Bound, public testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerBinding, ReadsAsAnInputStream) {
    // The start value 77 tells "not assigned" from "assigned 0". Extracting straight from a stream
    // into the variable would leave 0 for "abc" and the type's limit for 2147483648, whereas a
    // failed conversion here has to keep 77.
    std::int32_t variable = 77;
    storeWith(GetParam().text).module("M").bind("k", variable);
    EXPECT_EQ(variable, GetParam().expected);
}

// Reading is decimal, skips leading blanks and tabs, and stops at the first character that does
// not fit: "3.9" gives 3 and "0x10" gives 0, because the x ends the number.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerBinding,
    testing::Values(IntegerCase{"4abc", 4}, IntegerCase{"abc", 77}, IntegerCase{"", 77},
                    IntegerCase{"  12", 12}, IntegerCase{"\t12", 12}, IntegerCase{"-7", -7},
                    IntegerCase{"+5", 5}, IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"2147483648", 77}, IntegerCase{"-2147483649", 77},
                    IntegerCase{"3.9", 3}, IntegerCase{"0x10", 0}));

struct UnsignedCase {
    const char* text;
    std::uint32_t expected;  // the variable starts at 77
};

class UnsignedBinding : public Bound, public testing::WithParamInterface<UnsignedCase> {};

TEST_P(UnsignedBinding, ReadsAsAnInputStream) {
    std::uint32_t variable = 77;
    storeWith(GetParam().text).module("M").bind("k", variable);
    EXPECT_EQ(variable, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnsignedBinding,
                         testing::Values(UnsignedCase{"4", 4},
                                         UnsignedCase{"4294967295", 4294967295u},
                                         UnsignedCase{"4294967296", 77}, UnsignedCase{"x4", 77},
                                         UnsignedCase{"9 levels", 9}));

struct BooleanCase {
    const char* text;
    bool expected;
};

class BooleanBinding : public Bound, public testing::WithParamInterface<BooleanCase> {};

TEST_P(BooleanBinding, TrueOnlyForOneOrTrue) {
    // Starting from the opposite value proves that bind wrote the variable. Text that is not
    // recognised, even empty text, therefore stores false, while a number binding would leave its
    // variable alone.
    bool variable = !GetParam().expected;
    storeWith(GetParam().text).module("M").bind("k", variable);
    EXPECT_EQ(variable, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, BooleanBinding,
                         testing::Values(BooleanCase{"1", true}, BooleanCase{"true", true},
                                         BooleanCase{"TRUE", false}, BooleanCase{"True", false},
                                         BooleanCase{"yes", false}, BooleanCase{"0", false},
                                         BooleanCase{"", false}, BooleanCase{" 1", false},
                                         BooleanCase{"11", false}, BooleanCase{"2", false}));

TEST_F(Bound, TextIsStoredUnchanged) {
    std::string variable = "before";
    storeWith(" /tmp/a b\t").module("M").bind("k", variable);
    EXPECT_EQ(variable, " /tmp/a b\t");
}

TEST_F(Bound, KeyWithoutValueLeavesTheVariable) {
    std::int32_t number = 5;
    bool flag = true;
    std::string text = "kept";
    // The store holds a value for M.k alone, so none of the three keys below is found, whatever
    // the type of the variable.
    auto& module = storeWith("1").module("M");
    module.bind("other", number);
    module.bind("other2", flag);
    module.bind("other3", text);
    EXPECT_EQ(number, 5);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, "kept");
}

TEST_F(Bound, ValuesApplyOnlyAtBindTime) {
    std::int32_t variable = 0;
    auto& module = m_store.module("M");
    module.bind("late", variable);
    // The key gets its value after the binding, and nothing passes it on to the variable.
    m_store.addDefault("M.late=9");
    EXPECT_EQ(variable, 0);
}

TEST(NumberText, ReportsConversionOutcome) {
    namespace logic = framework::system::logic_error;
    std::int32_t value = 3;
    EXPECT_EQ(framework::configure::readNumber("42", value), logic::ok);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(framework::configure::readNumber("forty", value), logic::invalid_argument);
    EXPECT_EQ(value, 42);
}

// Records what happens to items, in order.
class RecordingItem : public ConfigItem {
public:
    // The item keeps a reference to the event list and still writes to it in its destructor, so
    // the list has to outlive the store that owns the item.
    RecordingItem(std::vector<std::string>& events, std::string name)
        : m_events(events), m_name(std::move(name)) {}
    ~RecordingItem() override { m_events.push_back(m_name + " destroyed"); }
    void set(const std::string& value) override { m_events.push_back(m_name + " set " + value); }

private:
    std::vector<std::string>& m_events;
    std::string m_name;
};

TEST(ConfigModule, BindingAKeyTwiceDestroysTheFirstItemBeforeTheSecondIsSet) {
    tagora_test::TempFolder folder;
    std::vector<std::string> events;
    {
        ConfigStore store(folder.file("absent.ini"));
        store.addDefault("Logger.flvparse=1");
        auto& module = store.module("Logger");
        module.bind("flvparse", std::make_unique<RecordingItem>(events, "first"));
        module.bind("flvparse", std::make_unique<RecordingItem>(events, "second"));
        // Binding applies the value 1 immediately, which gives the first event. The second binding
        // then removes the old item before setting the new one, so two items for a key are not
        // active together. The fourth event comes when the block ends and the store goes.
        EXPECT_EQ(events,
                  (std::vector<std::string>{"first set 1", "first destroyed", "second set 1"}));
    }
    EXPECT_EQ(events.back(), "second destroyed");
    EXPECT_EQ(events.size(), 4u);
}

TEST(ConfigModule, DestroyingTheStoreLeavesBoundVariables) {
    tagora_test::TempFolder folder;
    std::uint32_t level = 0;
    std::string file;
    {
        ConfigStore store(folder.file("absent.ini"));
        store.addDefault("LogStream0.level=4");
        store.addDefault("LogStream0.file=/tmp/x.log");
        store.module("LogStream0").bind("level", level);
        store.module("LogStream0").bind("file", file);
    }
    EXPECT_EQ(level, 4u);
    EXPECT_EQ(file, "/tmp/x.log");
}

TEST(ConfigStore, LifetimeExpiresWithTheStore) {
    tagora_test::TempFolder folder;
    // A weak pointer watches without keeping the object alive. It is still valid after the
    // lifetime() call has returned, so the store itself must hold an owner, and that owner goes
    // with the store.
    std::weak_ptr<const void> lifetime;
    {
        ConfigStore store(folder.file("absent.ini"));
        lifetime = store.lifetime();
        EXPECT_FALSE(lifetime.expired());
    }
    EXPECT_TRUE(lifetime.expired());
}

}  // namespace
