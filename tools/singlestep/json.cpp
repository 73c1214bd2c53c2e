/*
 * Reads a whole JSON text into a tree of JsonValue by recursive descent. Value looks at the first
 * character and hands over to the matching reader, and Array and Object call Value again one level
 * deeper. A single position moves forward through the text and is never moved back. The first
 * failure stores its message and unwinds as false, so Document can report it with the offset
 * reached.
 */
#include "singlestep/json.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace orvex::tools {

namespace {

// Bounds the recursion, and so the stack use: the outermost value has depth 0, and a value at
// depth 65 is refused.
constexpr int kMaxDepth = 64;

// Serves one document. It keeps a view of the text, not a copy, so the text must outlive the
// parser.
class Parser {
  public:
    explicit Parser(std::string_view text) : t_(text) {}

    std::optional<JsonValue> Document(std::string& error) {
        JsonValue v;
        if (!Value(v, 0)) {
            error = error_ + " at offset " + std::to_string(pos_);
            return std::nullopt;
        }
        Skip();
        if (pos_ != t_.size()) {
            error = "trailing text at offset " + std::to_string(pos_);
            return std::nullopt;
        }
        return v;
    }

  private:
    void Skip() {
        while (pos_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[pos_]))) ++pos_;
    }
    bool Fail(const char* message) {
        error_ = message;
        return false;
    }
    bool Literal(std::string_view word) {
        // Near the end substr returns a shorter piece, which compares unequal, so a cut-off word
        // such as tru fails.
        if (t_.substr(pos_, word.size()) != word) return Fail("bad literal");
        pos_ += word.size();
        return true;
    }

    bool Value(JsonValue& v, int depth) {
        if (depth > kMaxDepth) return Fail("nesting too deep");
        Skip();
        if (pos_ >= t_.size()) return Fail("unexpected end");
        const char c = t_[pos_];
        if (c == '{') return Object(v, depth);
        if (c == '[') return Array(v, depth);
        if (c == '"') {
            v.type = JsonValue::Type::String;
            return String(v.text);
        }
        if (c == 't' || c == 'f') {
            v.type = JsonValue::Type::Bool;
            v.boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        // Null leaves v as constructed, which is why callers pass in a fresh value.
        if (c == 'n') return Literal("null");
        return Number(v);
    }

    bool Number(JsonValue& v) {
        const size_t start = pos_;
        if (pos_ < t_.size() && (t_[pos_] == '-' || t_[pos_] == '+')) ++pos_;
        // Gathers characters loosely and lets strtod judge them: 1-2 is taken whole, but strtod
        // stops after the 1, so the end check fails.
        while (pos_ < t_.size() &&
               (std::isdigit(static_cast<unsigned char>(t_[pos_])) || t_[pos_] == '.' ||
                t_[pos_] == 'e' || t_[pos_] == 'E' || t_[pos_] == '-' || t_[pos_] == '+')) {
            ++pos_;
        }
        if (pos_ == start) return Fail("unexpected character");
        const std::string digits(t_.substr(start, pos_ - start));
        char* end = nullptr;
        v.number = std::strtod(digits.c_str(), &end);
        if (end != digits.c_str() + digits.size()) return Fail("bad number");
        v.type = JsonValue::Type::Number;
        return true;
    }

    bool String(std::string& out) {
        ++pos_;  // opening quote
        while (pos_ < t_.size()) {
            const char c = t_[pos_++];
            if (c == '"') return true;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= t_.size()) break;
            const char e = t_[pos_++];
            switch (e) {
                case 'n': out.push_back('\n'); break;
                case 't': out.push_back('\t'); break;
                case 'r': out.push_back('\r'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'u':
                    // Names only: keep the escape as text rather than decode it.
                    if (pos_ + 4 > t_.size()) return Fail("bad escape");
                    out.append("\\u").append(t_.substr(pos_, 4));
                    pos_ += 4;
                    break;
                // Covers the quote, backslash and slash, which stand for themselves; other
                // unlisted letters are kept the same way.
                default: out.push_back(e); break;
            }
        }
        return Fail("unterminated string");
    }

    bool Array(JsonValue& v, int depth) {
        v.type = JsonValue::Type::Array;
        ++pos_;
        Skip();
        if (pos_ < t_.size() && t_[pos_] == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            // The element is parsed in place. After a comma a value is required, so [1,] fails
            // when Number meets the bracket.
            v.items.emplace_back();
            if (!Value(v.items.back(), depth + 1)) return false;
            Skip();
            if (pos_ >= t_.size()) return Fail("unterminated array");
            if (t_[pos_] == ']') {
                ++pos_;
                return true;
            }
            if (t_[pos_] != ',') return Fail("expected , or ]");
            ++pos_;
        }
    }

    bool Object(JsonValue& v, int depth) {
        v.type = JsonValue::Type::Object;
        ++pos_;
        Skip();
        if (pos_ < t_.size() && t_[pos_] == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            Skip();
            if (pos_ >= t_.size() || t_[pos_] != '"') return Fail("expected a key");
            std::string key;
            if (!String(key)) return false;
            Skip();
            if (pos_ >= t_.size() || t_[pos_] != ':') return Fail("expected :");
            ++pos_;
            JsonValue member;
            if (!Value(member, depth + 1)) return false;
            // A repeated key overwrites the earlier value, so the last one wins.
            v.members[key] = std::move(member);
            Skip();
            if (pos_ >= t_.size()) return Fail("unterminated object");
            if (t_[pos_] == '}') {
                ++pos_;
                return true;
            }
            if (t_[pos_] != ',') return Fail("expected , or }");
            ++pos_;
        }
    }

    std::string_view t_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// Yields the number only if it is finite, whole and within lo to hi, both included. For 0 to 255,
// 255.0 gives 255, while 255.5 and 256 give nothing. The finite test matters because a text such
// as 1e999 parses to infinity.
std::optional<int64_t> JsonValue::Integer(int64_t lo, int64_t hi) const {
    if (type != Type::Number || !std::isfinite(number) || std::floor(number) != number)
        return std::nullopt;
    if (number < static_cast<double>(lo) || number > static_cast<double>(hi)) return std::nullopt;
    return static_cast<int64_t>(number);
}

// Changes error only on failure; after a success it still holds what the caller put there.
std::optional<JsonValue> ParseJson(std::string_view text, std::string& error) {
    return Parser(text).Document(error);
}

}  // namespace orvex::tools
