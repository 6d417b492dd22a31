/*
 * Pins the message texts and names of the error categories, the lookup of a category by name, and
 * how codes built from them behave. Together these let a code be sent as a name and a value and
 * compare equal once rebuilt. The lookup finds a library category only after its first use, so the
 * order of calls matters here.
 */
#include "framework/system/error_category.h"
#include "framework/system/logic_error.h"
#include "framework/system/process_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = framework::system;
namespace logic = framework::system::logic_error;
namespace process = framework::process::error;

struct MessageCase {
    int value;
    const char* message;
};

class LogicMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(LogicMessage, MatchesTable) {
    EXPECT_EQ(logic::category().message(GetParam().value), GetParam().message);
}

// 21, 98 and -1 have no text of their own and get the fallback, while 99 does have one. Texts are
// compared exactly, spelling included.
INSTANTIATE_TEST_SUITE_P(
    Values, LogicMessage,
    testing::Values(
        MessageCase{0, "Everything seems ok"}, MessageCase{1, "OK, but with warnings"},
        MessageCase{2, "There is something wrong"}, MessageCase{3, "The operation was skipped"},
        MessageCase{4, "The request is not supported now"},
        MessageCase{5, "The request has invalid argument"},
        MessageCase{6, "The target item does not exist"},
        MessageCase{7, "The inserting item already exists"},
        MessageCase{8, "The operation is not permitted"},
        MessageCase{9, "The operation is canceled"},
        MessageCase{10, "The operation can't complete soon"},
        MessageCase{11, "There are multiple associated items"},
        MessageCase{12, "There is not enough memory"}, MessageCase{13, "The io system is busy"},
        MessageCase{14, "The operation is out of executing time"},
        MessageCase{15, "The is something wrong, need try again"},
        MessageCase{16, "The requests come too busy"},
        MessageCase{17, "It does not have any associated data"},
        MessageCase{18, "The data type is invalid"}, MessageCase{19, "Iteratorring reach the end"},
        MessageCase{20, "resule out of range"}, MessageCase{99, "A unknown error occured"},
        MessageCase{21, "logic logic_error"}, MessageCase{98, "logic logic_error"},
        MessageCase{-1, "logic logic_error"}));

class ProcessMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(ProcessMessage, MatchesTable) {
    EXPECT_EQ(process::category().message(GetParam().value), GetParam().message);
}

// -1 gives the same text as 4, so the message alone does not tell an unlisted value from the
// listed one.
INSTANTIATE_TEST_SUITE_P(Values, ProcessMessage,
                         testing::Values(MessageCase{0, "Process has already opened"},
                                         MessageCase{1, "Process has not opened"},
                                         MessageCase{2, "Process not alive"},
                                         MessageCase{3, "Process still alive"},
                                         MessageCase{4, "Process other error"},
                                         MessageCase{-1, "Process other error"}));

// Boost itself names its generic category "generic"; category_name gives "GENERIC" for it, which
// is why that check does not use name().
TEST(ErrorCategory, LibraryCategoryNames) {
    EXPECT_STREQ(logic::category().name(), "logic");
    EXPECT_STREQ(process::category().name(), "process");
    EXPECT_EQ(fs::category_name(fs::generic_category()), "GENERIC");
    EXPECT_EQ(fs::category_name(fs::system_category()), "system");
}

struct LookupCase {
    const char* name;
    const char* found;  // registered name of the category the lookup returns
};

class RegistryLookup : public testing::TestWithParam<LookupCase> {
protected:
    // Lookups of the library categories find them only once they have been used.
    static void SetUpTestSuite() {
        (void)logic::category();
        (void)process::category();
    }
};

TEST_P(RegistryLookup, ReturnsCategoryByExactName) {
    EXPECT_EQ(fs::category_name(fs::find_category(GetParam().name)), GetParam().found);
}

// A miss is not reported but gives the generic category, so the result alone does not show whether
// "GENERIC" was asked for or a name was unknown. A different case or a trailing blank is enough to
// miss.
INSTANTIATE_TEST_SUITE_P(
    Names, RegistryLookup,
    testing::Values(LookupCase{"process", "process"}, LookupCase{"logic", "logic"},
                    LookupCase{"system", "system"}, LookupCase{"GENERIC", "GENERIC"},
                    LookupCase{"Process", "GENERIC"}, LookupCase{"generic", "GENERIC"},
                    LookupCase{"", "GENERIC"}, LookupCase{"process ", "GENERIC"}));

// Compares addresses, because an equal name alone does not make two categories equal, and codes
// match only if their categories do.
TEST(ErrorCategory, LookupReturnsTheSingleInstances) {
    EXPECT_EQ(&fs::find_category("process"), &process::category());
    EXPECT_EQ(&fs::find_category("logic"), &logic::category());
    EXPECT_EQ(&fs::find_category("system"), &boost::system::system_category());
    EXPECT_EQ(&fs::find_category("Process"), &boost::system::generic_category());
}

// A code tests true only when its value is not zero. already_opened is 0, so a caller that tests
// just the code takes it for success; its category and message still tell it from logic::ok.
TEST(ErrorCode, ValueZeroOfAnyCategoryIsSuccess) {
    const fs::error_code opened = process::already_opened;
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.message(), "Process has already opened");
    EXPECT_EQ(&opened.category(), &process::category());

    const fs::error_code ok = logic::ok;
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fs::error_code(process::not_opened));

    const fs::error_code plain;
    EXPECT_FALSE(plain);
    EXPECT_EQ(fs::category_name(plain.category()), "system");
}

// The value is decimal here, while the ready report writes hexadecimal digits with the lowest
// first. For 2 both forms agree, but 20 would be "20" here and "41" there.
TEST(ErrorCode, TravelsAsNameAndValue) {
    const fs::error_code sent = process::not_alive;
    const std::string text =
        std::string(fs::category_name(sent.category())) + ":" + std::to_string(sent.value());
    // Stops on a mismatch, since the steps below rely on the colon: it is at index 7, so the name
    // is the first 7 characters and the number starts at 8.
    ASSERT_EQ(text, "process:2");

    const auto colon = text.find(':');
    const fs::error_code rebuilt(std::stoi(text.substr(colon + 1)),
                                 fs::find_category(text.substr(0, colon)));
    EXPECT_EQ(rebuilt, sent);
    EXPECT_EQ(rebuilt.message(), "Process not alive");
}

TEST(ErrorCode, SystemMessagesEndWithoutFullStopOrLineBreak) {
    for (int value : {0, 1, 2, 13}) {
        const std::string text = fs::system_category().message(value);
        // Has to stop the test on empty text, as calling back() on an empty string is undefined.
        ASSERT_FALSE(text.empty()) << value;
        EXPECT_NE(text.back(), '.') << value;
        EXPECT_NE(text.back(), '\n') << value;
        EXPECT_NE(text.back(), '\r') << value;
    }
    EXPECT_EQ(fs::generic_category().message(ENOENT), "No such file or directory");
}

}  // namespace
