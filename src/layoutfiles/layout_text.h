#pragma once
// The text forms of Layout.gam: the field reader that splits the file into
// fields, the number and date-time rules of its values and the written form
// of numbers, texts and date-times. Everything works on the file's own bytes
// (Windows-1252) in the C locale.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "layoutfiles/layout_data.h"

namespace orvex::layoutfiles {

// Splits Layout.gam into fields. A field runs to the next comma or line end
// (CR, LF or CR LF), both consumed, after leading blanks are passed over; a
// line end right behind a comma belongs to that comma, so a value missing at
// the end of a line takes the next line's first field. A field that begins
// with a double quote runs to the next double quote, and the rest up to the
// next comma or line end is dropped.
class FieldReader {
  public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // The next field; throws OrvexError (input past end of file) at the end.
    std::string Next();
    // Where the next field starts: the byte offset and the line (from 1).
    size_t Offset() const { return pos_; }
    int32_t Line() const { return line_; }

  private:
    void ConsumeLineEnd();

    std::string_view bytes_;
    size_t pos_ = 0;
    int32_t line_ = 1;
};

// FieldReader's fields of a text given a piece at a time, each kept to its
// first `keep` bytes: a field of any length is passed over piece by piece
// and costs no more memory than that.
class PieceFieldReader {
  public:
    // `more` gives the next piece; an empty piece ends the text.
    PieceFieldReader(std::function<std::string_view()> more, size_t keep)
        : more_(std::move(more)), keep_(keep) {}

    bool AtEnd() { return !Have(); }
    // The next field; throws OrvexError (input past end of file) at the end.
    std::string Next();

  private:
    bool Have() { return pos_ < piece_.size() || Refill(); }
    bool Refill();
    void ConsumeLineEnd();

    std::function<std::string_view()> more_;
    size_t keep_;
    std::string_view piece_;
    size_t pos_ = 0;
    bool ended_ = false;
};

// The leading number of a field: an optional sign, digits, a decimal point
// and an exponent, blanks inside passed over; 0 when there is none.
double LayoutNumber(std::string_view field);

// A field as an Integer (nearest, halves to the even neighbour) or a Single;
// nullopt when the value does not fit.
std::optional<int32_t> LayoutInteger(std::string_view field);
std::optional<float> LayoutSingle(std::string_view field);

// The written form of a Single: at most seven significant digits, "." as
// the point, no trailing zeros, "0" before the point.
std::string SingleToLayoutText(float value);

// The written form of a text: as it stands, or quoted when it holds a comma
// or a line break, or begins with a blank or a quote, so that it reads back
// unchanged. A quoted text cannot hold a quote: those become apostrophes.
// The result is still UTF-8.
std::string QuoteLayoutText(std::string_view text);

// Date-times are written "yyyy-mm-dd hh:mm:ss", or "hh:mm:ss" alone when
// the whole-day part is zero. The reader also takes the
// older forms "dd/mm/yyyy hh:mm:ss" (with "/", "." or "-"), either part
// alone, seconds left out and a 12-hour clock with AM or PM.
std::string DateTimeToLayoutText(DateTime value);
std::optional<DateTime> LayoutDateTime(std::string_view field);

}  // namespace orvex::layoutfiles
