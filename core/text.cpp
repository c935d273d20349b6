// Text helpers: UTF-8 decoding with replacement, byte-order marks, lines, trimming and invariant numbers.
#include "core/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Corvane::Text {
namespace {

struct Decoded {
    char32_t codePoint; // REPLACEMENT_CHARACTER when `valid` is false
    std::size_t length; // bytes consumed: the sequence, or the maximal ill-formed subpart
    bool valid;
};

// Decodes the sequence at `pos`. The allowed range of the second byte excludes overlong forms,
// surrogates and values past U+10FFFF, so an ill-formed sequence stops at the first byte that cannot
// continue it (the Unicode "maximal subpart" practice).
Decoded DecodeAt(std::string_view bytes, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
        return {lead, 1, true};

    std::size_t trail = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {REPLACEMENT_CHARACTER, 1, false};
    }

    for (std::size_t k = 1; k <= trail; ++k) {
        if (pos + k >= bytes.size())
            return {REPLACEMENT_CHARACTER, k, false};
        const unsigned char next = byte(pos + k);
        if (next < low || next > high)
            return {REPLACEMENT_CHARACTER, k, false};
        codePoint = (codePoint << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, trail + 1, true};
}

bool IsWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool IsAsciiWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimAscii(std::string_view text)
{
    while (!text.empty() && IsAsciiWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads code units of `unitSize` bytes (2 or 4) in the given byte order; UTF-16 pairs are joined and
// unpaired surrogates, invalid values and a trailing partial unit become U+FFFD.
std::u32string DecodeUnits(std::string_view bytes, std::size_t unitSize, bool bigEndian)
{
    std::vector<char32_t> units;
    units.reserve(bytes.size() / unitSize + 1);
    for (std::size_t pos = 0; pos + unitSize <= bytes.size(); pos += unitSize) {
        char32_t unit = 0;
        for (std::size_t i = 0; i < unitSize; ++i) {
            const char32_t b = static_cast<unsigned char>(bytes[pos + (bigEndian ? i : unitSize - 1 - i)]);
            unit = (unit << 8) | b;
        }
        units.push_back(unit);
    }

    std::u32string codePoints;
    codePoints.reserve(units.size() + 1);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unitSize == 2 && unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() &&
            units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            codePoints += 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0x10FFFF) {
            codePoints += REPLACEMENT_CHARACTER;
        } else {
            codePoints += unit;
        }
    }
    if (bytes.size() % unitSize != 0)
        codePoints += REPLACEMENT_CHARACTER;
    return codePoints;
}

// Where the number's value sits against 1: the power of ten of its leading digit plus one. Only read
// when the parser reports the value out of range, to tell overflow from underflow.
long long DecimalMagnitude(std::string_view digits, long long exponent)
{
    long long position = 0;
    const std::size_t point = digits.find('.');
    const std::size_t integerDigits = point == std::string_view::npos ? digits.size() : point;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] == '.')
            continue;
        if (digits[i] != '0') {
            position = i < integerDigits ? static_cast<long long>(integerDigits - i)
                                         : -static_cast<long long>(i - integerDigits - 1);
            break;
        }
    }
    return position + exponent;
}

} // namespace

std::u32string DecodeUtf8(std::string_view bytes)
{
    std::u32string codePoints;
    codePoints.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Decoded decoded = DecodeAt(bytes, pos);
        codePoints += decoded.codePoint;
        pos += decoded.length;
    }
    return codePoints;
}

std::string EncodeUtf8(std::u32string_view codePoints)
{
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints)
        AppendUtf8(out, c);
    return out;
}

std::string DecodeFileText(std::string_view bytes)
{
    using namespace std::string_view_literals;
    if (bytes.starts_with("\xEF\xBB\xBF"sv))
        return std::string(bytes.substr(3));
    // The UTF-32 little-endian mark begins like the UTF-16 one, so it is tested first.
    if (bytes.starts_with("\xFF\xFE\0\0"sv))
        return EncodeUtf8(DecodeUnits(bytes.substr(4), 4, false));
    if (bytes.starts_with("\0\0\xFE\xFF"sv))
        return EncodeUtf8(DecodeUnits(bytes.substr(4), 4, true));
    if (bytes.starts_with("\xFF\xFE"sv))
        return EncodeUtf8(DecodeUnits(bytes.substr(2), 2, false));
    if (bytes.starts_with("\xFE\xFF"sv))
        return EncodeUtf8(DecodeUnits(bytes.substr(2), 2, true));
    return std::string(bytes);
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] != '\n' && text[pos] != '\r')
            continue;
        lines.push_back(text.substr(start, pos - start));
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
            ++pos;
        start = pos + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty()) {
        const Decoded first = DecodeAt(text, 0);
        if (!first.valid || !IsWhiteSpace(first.codePoint))
            break;
        text.remove_prefix(first.length);
    }
    while (!text.empty()) {
        // Step back over at most three continuation bytes to the start of the last sequence.
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const Decoded last = DecodeAt(text, start);
        if (!last.valid || start + last.length != text.size() || !IsWhiteSpace(last.codePoint))
            break;
        text.remove_suffix(last.length);
    }
    return text;
}

std::optional<std::int32_t> ParseInt32(std::string_view text)
{
    text = TrimAscii(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;

    // Accumulate the magnitude in 64 bits so that -2147483648 fits before the sign is applied.
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    for (char c : text) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

std::optional<double> ParseDouble(std::string_view text)
{
    text = TrimAscii(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    // The grammar is checked here because the library parser also takes "inf", "nan" and hex forms.
    std::size_t pos = 0;
    std::size_t digitCount = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
        ++digitCount;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos;
            ++digitCount;
        }
    }
    if (digitCount == 0)
        return std::nullopt;
    const std::string_view mantissa = text.substr(0, pos);

    long long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        const std::size_t exponentStart = pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            // Saturates: any exponent this large is far outside the range of a double already.
            exponent = std::min(exponent * 10 + (text[pos] - '0'), 1000000000LL);
            ++pos;
        }
        if (pos == exponentStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (pos != text.size())
        return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        value = DecimalMagnitude(mantissa, exponent) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace Corvane::Text
