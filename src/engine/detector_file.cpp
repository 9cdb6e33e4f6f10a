/*
 * Reads the detector JSON in one streaming pass, straight into a DetectorFile, and returns
 * failures as messages. The parser calls Reader's event methods in document order: key() selects
 * the current field, start_object() opens a table, and the value events store or reject what they
 * get according to the nesting depth. An event that returns false stops the parse, and the first
 * message recorded is the one reported. Missing fields are looked for only after the whole text
 * has parsed.
 */
#include "engine/detector_file.h"

#include <array>
#include <exception>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace tolva::engine {
namespace {

using json = nlohmann::json;

// The order must match field_names, since values are cast to and from indexes into it. unknown
// stays last, one past the array's end.
enum class Field { order, backoff, bias, z_uni_total, e_uni_total, z, e, ctx_z, ctx_e, unknown };

constexpr std::array<std::string_view, 9> field_names{"order", "backoff", "bias",  "z_uni_total", "e_uni_total",
                                                      "z",     "e",       "ctx_z", "ctx_e"};

Field field_of(std::string_view name) {
    for (std::size_t i = 0; i < field_names.size(); ++i) {
        if (field_names[i] == name) return static_cast<Field>(i);
    }
    return Field::unknown;
}

std::string in_quotes(std::string_view name) { return std::string(1, '"').append(name).append(1, '"'); }

// Streams the JSON once. The top level must be an object; the four tables
// are objects of integers; any value under an unknown key is skipped
// whatever its shape.
class Reader {
public:
    // Keeps a reference, so the DetectorFile must outlive the reader.
    explicit Reader(DetectorFile& file) : file_(file) {}

    const std::string& error() const { return error_; }
    bool has_error() const { return !error_.empty(); }

    // Names only the first absent field, in field_names order.
    std::optional<std::string> missing_field() const {
        for (std::size_t i = 0; i < field_names.size(); ++i) {
            if (!seen_[i]) return "detector.json: missing key " + in_quotes(field_names[i]);
        }
        return std::nullopt;
    }

    bool null() { return scalar("null"); }
    bool boolean(bool) { return scalar("a boolean"); }
    bool string(std::string&) { return scalar("a string"); }
    bool binary(json::binary_t&) { return scalar("binary data"); }

    bool number_integer(std::int64_t value) { return integer(value); }

    // The parser reports non-negative integers here and negative ones through number_integer, so 5
    // and -5 arrive by different events and meet in integer().
    bool number_unsigned(std::uint64_t value) {
        // Checked before the cast, which would turn 9223372036854775808 into a negative number.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            if (skipping()) return true;
            return fail(where() + " is out of the signed 64-bit range");
        }
        return integer(static_cast<std::int64_t>(value));
    }

    // Numbers written like 0.4 or 1e3 arrive here. Only backoff and bias take them, so an order of
    // 4.0 is refused although its value is whole.
    bool number_float(double value, const std::string&) {
        if (skipping()) return true;
        if (depth_ == 1 && (field_ == Field::backoff || field_ == Field::bias)) {
            (field_ == Field::backoff ? file_.backoff : file_.bias) = value;
            return true;
        }
        return scalar("a number with a fraction or exponent");
    }

    bool start_object(std::size_t) {
        // Counting the nesting lets the matching end event bring the reader back to where skipping
        // began.
        if (skipping()) return ++skip_depth_, true;
        if (depth_ == 0) return depth_ = 1, true;
        if (depth_ == 1) {
            // Only the four table fields yield a map. An object under another known field, or
            // inside a table, falls through to the error below.
            if (StringMap<std::int64_t>* map = table()) {
                map_ = map;
                depth_ = 2;
                return true;
            }
            if (field_ == Field::unknown) return ++skip_depth_, true;
        }
        return scalar("an object");
    }

    bool start_array(std::size_t) {
        if (skipping()) return ++skip_depth_, true;
        if (depth_ == 1 && field_ == Field::unknown) return ++skip_depth_, true;
        return scalar("an array");
    }

    bool end_object() {
        // Tested first, so that closing a skipped object leaves depth_ alone.
        if (skipping()) return --skip_depth_, true;
        if (depth_ == 2) {
            depth_ = 1;
            map_ = nullptr;
        } else {
            depth_ = 0;
        }
        return true;
    }

    bool end_array() {
        // Needs no test: an array is entered only by raising skip_depth_, and in other places
        // start_array() has already stopped the parse.
        --skip_depth_;
        return true;
    }

    bool key(std::string& name) {
        // Names inside a skipped value are ignored, so in {"x": {"order": 1}} the inner name
        // neither sets order nor marks it as seen.
        if (skipping()) return true;
        if (depth_ == 2) {
            // Inside a table the name is data. It is held here until the value event that follows
            // stores it.
            map_key_ = std::move(name);
            return true;
        }
        field_ = field_of(name);
        if (field_ == Field::unknown) return true;
        const auto index = static_cast<std::size_t>(field_);
        // Marked when the name is read, before its value, so a second occurrence fails even if
        // both values are equal.
        if (seen_[index]) return fail("detector.json: duplicate key " + in_quotes(name));
        seen_[index] = true;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        return fail(error.what());
    }

private:
    bool skipping() const { return skip_depth_ > 0; }

    // Keeps the first message, the one nearest the cause. The false it returns is what tells the
    // parser to stop.
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    std::string where() const {
        if (depth_ == 0) return "detector.json: the top-level value";
        if (depth_ == 2)
            return "detector.json: the value of " + in_quotes(map_key_) + " in " + in_quotes(name_of(field_));
        return "detector.json: the value of " + in_quotes(name_of(field_));
    }

    static std::string_view name_of(Field field) {
        // unknown has no entry in field_names, so indexing with it would read past the end.
        return field == Field::unknown ? std::string_view("?") : field_names[static_cast<std::size_t>(field)];
    }

    // Null means that the current field does not take an object of counts, which start_object()
    // relies on.
    StringMap<std::int64_t>* table() {
        switch (field_) {
            case Field::z: return &file_.z;
            case Field::e: return &file_.e;
            case Field::ctx_z: return &file_.ctx_z;
            case Field::ctx_e: return &file_.ctx_e;
            default: return nullptr;
        }
    }

    // A value that is not what its place requires (scalars under unknown keys are fine).
    bool scalar(std::string_view kind) {
        if (skipping()) return true;
        if (depth_ == 1 && field_ == Field::unknown) return true;
        if (depth_ == 0) return fail("detector.json: expected a JSON object, found " + std::string(kind));
        return fail(where() + " must be " + expected() + ", found " + std::string(kind));
    }

    std::string expected() const {
        if (depth_ == 2) return "an integer";
        switch (field_) {
            case Field::order: return "a 32-bit integer";
            case Field::backoff:
            case Field::bias: return "a number";
            case Field::z_uni_total:
            case Field::e_uni_total: return "an integer";
            default: return "an object of integers";
        }
    }

    // Both integer events end here, and the depth decides the target: a table entry at 2, a field
    // at 1, an error at 0.
    bool integer(std::int64_t value) {
        if (skipping()) return true;
        if (depth_ == 2) {
            // A repeated name inside a table is not an error, unlike a repeated field name in
            // key().
            map_->insert_or_assign(map_key_, value);
            return true;
        }
        if (depth_ != 1) return scalar("an integer");
        switch (field_) {
            case Field::order:
                // Tested in 64 bits before narrowing, so 4294967300 is refused instead of being
                // stored as 4.
                if (value < std::numeric_limits<std::int32_t>::min() ||
                    value > std::numeric_limits<std::int32_t>::max()) {
                    return fail(where() + " is out of the signed 32-bit range");
                }
                file_.order = static_cast<std::int32_t>(value);
                return true;
            // Whole numbers are accepted for the two fractional fields, so a backoff of 1 need not
            // be written 1.0.
            case Field::backoff: file_.backoff = static_cast<double>(value); return true;
            case Field::bias: file_.bias = static_cast<double>(value); return true;
            case Field::z_uni_total: file_.z_uni_total = value; return true;
            case Field::e_uni_total: file_.e_uni_total = value; return true;
            case Field::unknown: return true;
            // Reached for the four table fields, where a bare integer stands in place of an
            // object.
            default: return scalar("an integer");
        }
    }

    DetectorFile& file_;
    std::array<bool, field_names.size()> seen_{};
    // Stays set while a table is read, so that messages can name the table as well as the entry.
    Field field_ = Field::unknown;
    int depth_ = 0;  // 1 inside the top-level object, 2 inside one of its tables
    // While above zero, depth_ and field_ stay as they were when skipping began.
    int skip_depth_ = 0;
    // Set exactly while depth_ is 2, which is why integer() uses it there without a null test.
    StringMap<std::int64_t>* map_ = nullptr;
    std::string map_key_;
    std::string error_;
};

}  // namespace

std::variant<DetectorFile, std::string> read_detector_file(std::string_view text) {
    try {
        DetectorFile file;
        Reader reader(file);
        // The true demands that nothing but whitespace follows the top-level value; the false
        // makes comments in the JSON a syntax error.
        const bool parsed = json::sax_parse(text, &reader, json::input_format_t::json, true, false);
        if (!parsed || reader.has_error()) {
            return reader.has_error() ? reader.error() : std::string("detector.json: could not be read");
        }
        // Must follow the parse check: a text that broke off early would otherwise be reported as
        // lacking the fields not yet reached.
        if (auto missing = reader.missing_field()) return *missing;
        return file;
    } catch (const std::exception& error) {
        // Turns exceptions raised while reading, such as a failed allocation, into the same kind
        // of message as a parse failure.
        return std::string("detector.json: ") + error.what();
    }
}

}  // namespace tolva::engine
