// Percent-encoding and query composition.
#include "engine/web/url_query.h"

namespace engine {

namespace {

// Encodes text byte by byte for use in a query and adds encoded name=value pairs to a URL.
// AppendQuery splits off the fragment, picks the right separator, runs each name and value through
// PercentEncode and puts the fragment back. The URL itself is taken as already encoded and is not
// changed.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

std::string PercentEncode(std::string_view text)
{
    constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        // Through unsigned char, because a plain char may be negative above 0x7F and the shift
        // below would then give a negative index. The byte 0xC3 gives 12 and 3, so "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += HEX[c >> 4];
            encoded += HEX[c & 0x0F];
        }
    }
    return encoded;
}

std::string AppendQuery(std::string_view url, const QueryFields& fields)
{
    if (fields.empty())
        return std::string(url);
    const std::size_t hash = url.find('#');
    // Without a "#" the position is npos and the base is the whole URL. The search for "?" then
    // covers the base only, so one inside the fragment does not count as a query.
    const std::string_view base = url.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : url.substr(hash);
    std::string result(base);
    const std::size_t question = base.find('?');
    // "/a" gets a "?", "/a?b=1" gets an "&", while "/a?" and "/a?b=1&" already end in a separator
    // and get nothing.
    if (question == std::string_view::npos)
        result += '?';
    else if (question + 1 != base.size() && !base.ends_with('&'))
        result += '&';
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            result += '&';
        result += PercentEncode(fields[i].first);
        result += '=';
        result += PercentEncode(fields[i].second);
    }
    result += fragment;
    return result;
}

} // namespace engine
