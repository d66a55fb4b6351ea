// The QSettings INI form: a line ends at a line break or a ';' outside quotes; a backslash
// escapes the next character; values may be quoted, hold C-style escapes and, unquoted, commas
// that make them lists; keys encode other characters as %XX or %UXXXX and '/' as '\'.
#include "cli/qsettings_ini.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "printing/utf8_text.h"

namespace tarvel::cli {
namespace {

// Flattens INI text into a map from "Group/key" to the text of its value. parseQSettingsIni makes
// one pass: nextLine cuts off a logical line, moves the shared position past it and notes its
// first unquoted '='. A line starting with '[' changes the current group, which stays in force
// until the next header, so lines must be taken in file order. Keys go through unescapeKey, values
// through unescapeValue and then valueText. Both unescapers build UTF-16, because an escape stands
// for one UTF-16 unit, and the result becomes UTF-8 at the end.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Returns -1 for anything but a hex digit. Callers holding a char cast it to unsigned char first,
// so that a byte of 0x80 or more does not sign-extend.
int hexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `text` is a view into the parsed data, so that data must outlive the line.
struct IniLine {
    std::string_view text;
    std::optional<std::size_t> equals; // offset of the first '=' outside quotes, within text
};

// The next logical line from `pos`: comment lines are skipped; a quoted line break or an
// escaped one continues the line.
std::optional<IniLine> nextLine(std::string_view data, std::size_t &pos) {
    while (true) {
        std::size_t start = pos;
        while (start < data.size() && isSpace(data[start])) ++start;
        if (start >= data.size()) {
            pos = start;
            return std::nullopt;
        }
        if (data[start] == ';') { // a comment line
            std::size_t end = data.find_first_of("\r\n", start);
            // Stops on the line break itself; the whitespace skip of the next round passes over
            // it, as it does over blank lines.
            pos = end == std::string_view::npos ? data.size() : end;
            continue;
        }
        bool inQuotes = false;
        std::optional<std::size_t> equals;
        std::size_t i = start;
        while (i < data.size()) {
            const char c = data[i];
            if (c == '=') {
                // The offset counts from `start`, not from the beginning of the data, because
                // parseQSettingsIni applies it to `text`. Later '=' signs belong to the value: in
                // "a=b=c" the offset is 1 and the value is "b=c".
                if (!inQuotes && !equals) equals = i - start;
            } else if (c == '\n' || c == '\r' || c == ';') {
                if (!inQuotes) break;
            } else if (c == '\\') {
                if (i + 1 < data.size()) {
                    const char escaped = data[++i];
                    if (i + 1 < data.size()) {
                        const char after = data[i + 1];
                        // An escaped CR LF or LF CR pair counts as one break. Without the extra
                        // step its second half would end the line.
                        if ((escaped == '\n' && after == '\r') || (escaped == '\r' && after == '\n'))
                            ++i;
                    }
                }
            } else if (c == '"') {
                // An unclosed quote keeps the line open across breaks and ';' to the end of the
                // data.
                inQuotes = !inQuotes;
            }
            ++i;
        }
        pos = i;
        // What follows a ';' after a value is a comment to the end of the line.
        if (i < data.size() && data[i] == ';') {
            std::size_t end = data.find_first_of("\r\n", i);
            pos = end == std::string_view::npos ? data.size() : end;
        }
        return IniLine{data.substr(start, i - start), equals};
    }
}

// "%XX", "%UXXXX" and '\' (for '/') in a key or group name.
std::u16string unescapeKey(std::string_view key) {
    const std::u16string text = utf8ToUtf16(key);
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        // A '%' with nothing after it stands for itself, which also makes reading text[i + 1]
        // below valid.
        if (c != u'%' || i + 1 == text.size()) {
            out += c;
            ++i;
            continue;
        }
        std::size_t first = i + 1;
        std::size_t digits = 2;
        // "%41" takes two digits and gives 'A'; "%U0416" takes four and gives U+0416. The 'U' must
        // be upper case.
        if (text[first] == u'U') ++first, digits = 4;
        bool ok = first + digits <= text.size();
        char16_t value = 0;
        for (std::size_t k = 0; ok && k < digits; ++k) {
            const int d = hexDigit(text[first + k]);
            if (d < 0) ok = false;
            value = static_cast<char16_t>(value * 16 + d);
        }
        // Too few digits or a wrong one: the '%' is kept as text and reading resumes right after
        // it, so "%4" and "%zz" come back unchanged.
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += value;
        i = first + digits;
    }
    return out;
}

// `limit` protects what an escape produced: in `a\t` followed by two plain spaces the limit is 2,
// so the spaces go and the escaped tab stays.
void chopTrailingSpaces(std::u16string &text, std::size_t limit) {
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
}

// A value: quotes, escapes, and unquoted commas that split it into a list.
std::vector<std::u16string> unescapeValue(std::string_view raw, bool &isList) {
    std::vector<std::u16string> items;
    std::u16string current;
    bool inQuotes = false;
    bool quoted = false;
    isList = false;
    std::size_t i = 0;
    auto skipSpaces = [&] {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
    };
    skipSpaces();
    std::size_t chopLimit = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            ++i;
            if (i >= raw.size()) break;
            const char e = raw[i++];
            static constexpr std::pair<char, char16_t> kEscapes[] = {
                {'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'}, {'n', u'\n'},  {'r', u'\r'}, {'t', u'\t'},
                {'v', u'\v'}, {'"', u'"'},  {'?', u'?'},  {'\'', u'\''}, {'\\', u'\\'}};
            const auto *known = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                             [e](const auto &pair) { return pair.first == e; });
            if (known != std::end(kEscapes)) {
                current += known->second;
            } else if (e == 'x' && i < raw.size() && hexDigit(static_cast<unsigned char>(raw[i])) >= 0) {
                char16_t value = 0;
                // Takes as many hex digits as follow, keeping the low 16 bits: `\x416` gives
                // U+0416, `\x12345` gives 0x2345. The octal branch works the same way, so `\101`
                // gives 'A'.
                while (i < raw.size() && hexDigit(static_cast<unsigned char>(raw[i])) >= 0)
                    value = static_cast<char16_t>(value * 16 + hexDigit(static_cast<unsigned char>(raw[i++])));
                current += value;
            } else if (e >= '0' && e <= '7') {
                char16_t value = static_cast<char16_t>(e - '0');
                while (i < raw.size() && raw[i] >= '0' && raw[i] <= '7')
                    value = static_cast<char16_t>(value * 8 + (raw[i++] - '0'));
                current += value;
            } else if (e == '\n' || e == '\r') {
                // An escaped line break joins two physical lines and adds nothing to the value; a
                // differing second break character is the other half of a CR LF pair.
                if (i < raw.size() && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != e) ++i;
            }
            // Any other escaped character is dropped.
            chopLimit = current.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // Blanks between a closing quote and what follows are not part of the item. Since
            // `quoted` stays set until the next comma, blanks inside the quotes escape the
            // trimming at the item's end.
            if (!inQuotes) skipSpaces();
            continue;
        }
        if (c == ',' && !inQuotes) {
            // `quoted` and `chopLimit` describe the current item alone, so both are reset below
            // before the next one starts.
            if (!quoted) chopTrailingSpaces(current, chopLimit);
            isList = true;
            items.push_back(std::move(current));
            current.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
            continue;
        }
        // The search starts at i + 1 because raw[i] is already known to be plain, or a comma
        // inside quotes; starting at i would make no progress on such a comma. Runs end at ASCII
        // characters, so no multi-byte UTF-8 sequence is split before decoding.
        const std::size_t end = std::min(raw.find_first_of("\\\",", i + 1), raw.size());
        current += utf8ToUtf16(raw.substr(i, end - i));
        i = end;
    }
    if (!quoted) chopTrailingSpaces(current, chopLimit);
    // The last item is added even when empty, so the list has at least one entry and valueText may
    // take items.front(). "key=" gives one empty string.
    items.push_back(std::move(current));
    return items;
}

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
    // substr cuts off at the text's end, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// The text a QSettings reader gets back: "@@" protects a leading '@', "@ByteArray(…)" holds
// bytes, other "@Type(…)" values are no text, and a list of more than one item reads as empty.
std::string valueText(const std::vector<std::u16string> &items, bool isList) {
    // A comma leaves at least two items, even at the end: "a," gives "a" and "", and so reads as
    // empty.
    if (isList) return items.size() == 1 ? utf16ToUtf8(items.front()) : std::string();
    std::u16string_view text = items.front();
    if (startsWith(text, u"@")) {
        if (startsWith(text, u"@@")) return utf16ToUtf8(text.substr(1));
        if (text.ends_with(u')')) {
            if (startsWith(text, u"@ByteArray(")) {
                std::string bytes;
                // 11 is the length of "@ByteArray(" and 12 adds the closing parenthesis:
                // "@ByteArray(abc)" has 15 units, leaving 3. The low byte of each unit is taken as
                // it is, so the result need not be UTF-8.
                for (char16_t c : text.substr(11, text.size() - 12))
                    bytes += static_cast<char>(c & 0xFF);
                return bytes;
            }
            if (startsWith(text, u"@String(")) return utf16ToUtf8(text.substr(8, text.size() - 9));
            for (std::u16string_view typed : {u"@Variant(", u"@DateTime(", u"@Rect(", u"@Size(",
                                              u"@Point(", u"@Invalid("})
                if (startsWith(text, typed)) return {};
        }
    }
    // Other text with a leading '@', such as "@home", is returned whole.
    return utf16ToUtf8(text);
}

} // namespace

std::map<std::string, std::string> parseQSettingsIni(std::string_view data) {
    // Left in place, the byte-order mark would hide a '[' at the start of the first line, as
    // isSpace does not count it as whitespace.
    if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
    std::map<std::string, std::string> values;
    std::u16string group;
    std::size_t pos = 0;
    while (std::optional<IniLine> line = nextLine(data, pos)) {
        if (line->text.starts_with('[')) {
            std::size_t close = line->text.find(']');
            // A header without ']' takes the rest of the line as its name.
            if (close == std::string_view::npos) close = line->text.size();
            const std::string_view name = trimmed(line->text.substr(1, close - 1));
            std::string lower(name);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (lower == "general") {
                group.clear();
            } else {
                // "[%General]" names a real group called General, as opposed to the plain
                // [General] that means no group. The lower-cased copy serves the comparison; the
                // stored name keeps its case.
                group = lower == "%general" ? utf8ToUtf16(name.substr(1)) : unescapeKey(name);
                group += u'/';
            }
            continue;
        }
        if (!line->equals) continue;
        // Trimming comes before unescaping, so a space written as "%20" at either end of a key
        // survives.
        const std::string_view key = trimmed(line->text.substr(0, *line->equals));
        bool isList = false;
        const std::vector<std::u16string> items =
            unescapeValue(line->text.substr(*line->equals + 1), isList);
        values[utf16ToUtf8(group + unescapeKey(key))] = valueText(items, isList);
    }
    return values;
}

} // namespace tarvel::cli
