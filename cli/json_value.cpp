// Writing JSON values.
#include "cli/json_value.h"

#include <cstdio>

#include "printing/utf8_text.h"

namespace tarvel::cli {

// Builds a tree of JSON values and writes it as compact text: set and push fill objects and
// arrays, then dump has write recurse through the children, appending to one string. set and push
// need a value that already is an object or an array; on another kind, null included, std::get
// throws std::bad_variant_access. The references they return hold only until a further field or
// item makes the vector reallocate.
JsonValue &JsonValue::set(const std::string &name, JsonValue value) {
    auto &fields = std::get<Object>(value_);
    for (auto &[field, existing] : fields)
        if (field == name) {
            existing = std::move(value);
            return existing;
        }
    fields.emplace_back(name, std::move(value));
    return fields.back().second;
}

JsonValue &JsonValue::push(JsonValue value) {
    auto &items = std::get<Array>(value_);
    items.push_back(std::move(value));
    return items.back();
}

std::string JsonValue::dump() const {
    std::string out;
    write(out);
    return out;
}

void JsonValue::write(std::string &out) const {
    if (std::holds_alternative<std::monostate>(value_)) {
        out += "null";
    } else if (const bool *flag = std::get_if<bool>(&value_)) {
        out += *flag ? "true" : "false";
    } else if (const std::int64_t *number = std::get_if<std::int64_t>(&value_)) {
        out += std::to_string(*number);
    } else if (const std::string *text = std::get_if<std::string>(&value_)) {
        out += jsonString(*text);
    } else if (const Array *items = std::get_if<Array>(&value_)) {
        out += '[';
        for (std::size_t i = 0; i < items->size(); ++i) {
            if (i) out += ',';
            (*items)[i].write(out);
        }
        out += ']';
    } else {
        // The five kinds tested above leave only Object.
        const Object &fields = std::get<Object>(value_);
        out += '{';
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            out += jsonString(fields[i].first);
            out += ':';
            fields[i].second.write(out);
        }
        out += '}';
    }
}

std::string jsonString(std::string_view text) {
    // Round-tripping through UTF-16 replaces every invalid byte, so the output is valid UTF-8.
    const std::string valid = utf16ToUtf8(utf8ToUtf16(text));
    std::string out = "\"";
    for (const char c : valid) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            // The cast matters where char is signed: the UTF-8 byte 0xD0 would be -48, below 0x20,
            // and be escaped instead of passed through.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace tarvel::cli
