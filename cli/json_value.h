// A small JSON value for the tool's --json output: objects keep their fields in the order they
// were set, strings are UTF-8 and written with the escapes JSON requires.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarvel::cli {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>;

    JsonValue() = default; // null
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : value_(value) {}
    JsonValue(int value) : value_(static_cast<std::int64_t>(value)) {}
    JsonValue(std::int64_t value) : value_(value) {}
    JsonValue(std::string value) : value_(std::move(value)) {}
    JsonValue(std::string_view value) : value_(std::string(value)) {}
    JsonValue(const char *value) : value_(std::string(value)) {}
    JsonValue(Array value) : value_(std::move(value)) {}
    JsonValue(Object value) : value_(std::move(value)) {}

    static JsonValue object() { return JsonValue(Object{}); }
    static JsonValue array() { return JsonValue(Array{}); }

    // On an object: sets the field, replacing one of the same name in its place.
    JsonValue &set(const std::string &name, JsonValue value);
    // On an array: appends.
    JsonValue &push(JsonValue value);

    std::string dump() const;

private:
    void write(std::string &out) const;
    std::variant<std::monostate, bool, std::int64_t, std::string, Array, Object> value_;
};

// `text` as a JSON string literal, quotes included. UTF-8 passes through; control characters,
// quote and backslash are escaped; a byte that is not valid UTF-8 becomes U+FFFD.
std::string jsonString(std::string_view text);

} // namespace tarvel::cli
