// Text helpers shared by the readers of files and settings: encodings, lines, trimming, locale-free numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Text {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// Code points of UTF-8 bytes; each maximal ill-formed subsequence becomes one U+FFFD, never an error.
std::u32string DecodeUtf8(std::string_view bytes);

// UTF-8 form of code points; surrogates and values past U+10FFFF are written as U+FFFD.
std::string EncodeUtf8(std::u32string_view codePoints);

// The text of a file's bytes as UTF-8: a UTF-8 byte-order mark is dropped, a UTF-16 or UTF-32 one
// (either byte order) has the rest converted; without a mark the bytes are UTF-8 and pass unchanged.
std::string DecodeFileText(std::string_view bytes);

// Lines ended by LF, CR or CRLF, without their ends; a final line end does not start another line.
std::vector<std::string_view> SplitLines(std::string_view text);

// `text` without Unicode white space at either end.
std::string_view Trim(std::string_view text);

// A 32-bit integer in invariant form: optional ASCII white space around an optional sign and decimal digits.
// Anything else, or a value outside the 32-bit range, gives nullopt.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// A floating-point number in invariant form: optional ASCII white space around an optional sign, digits
// with an optional full stop, and an optional exponent. Too large a magnitude reads as an infinity and
// too small a one as zero; anything else (no digits, "inf", "nan", a comma) gives nullopt.
std::optional<double> ParseDouble(std::string_view text);

} // namespace Corvane::Text
