// The --json output's strings: valid JSON for every text, UTF-8 kept as it is.
#include <gtest/gtest.h>

#include "cli/json_value.h"

namespace tarvel::cli {
namespace {

TEST(JsonStringTest, EscapesWhatJsonRequiresAndPassesUtf8Through) {
    struct Case {
        std::string text, json;
    };
    for (const Case &c : {Case{"", "\"\""}, Case{"Ошибок нет", "\"Ошибок нет\""},
                          Case{"a\"b\\c", "\"a\\\"b\\\\c\""}, Case{"\n\r\t", "\"\\n\\r\\t\""},
                          Case{std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001F\\u007F\""},
                          Case{std::string("\0", 1), "\"\\u0000\""},
                          Case{"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
                          // A byte that is not UTF-8 would make the whole document invalid.
                          Case{"a\xC3", "\"a\xEF\xBF\xBD\""}, Case{"\xFF", "\"\xEF\xBF\xBD\""}})
        EXPECT_EQ(jsonString(c.text), c.json) << c.json;
}

TEST(JsonValueTest, ObjectsKeepTheirOrderAndNestValues) {
    JsonValue object = JsonValue::object();
    object.set("b", 1);
    object.set("a", nullptr);
    object.set("b", 2); // replaced in its place
    JsonValue list = JsonValue::array();
    list.push(true);
    list.push("x");
    object.set("list", std::move(list));
    EXPECT_EQ(object.dump(), "{\"b\":2,\"a\":null,\"list\":[true,\"x\"]}");
}

} // namespace
} // namespace tarvel::cli
