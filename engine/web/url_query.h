// Query strings: percent-encoding of names and values, and adding fields to a URL's query.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using QueryFields = std::vector<std::pair<std::string, std::string>>;

// UTF-8 bytes percent-encoded: only A-Z a-z 0-9 - . _ ~ stay as they are (a space is %20, "+" is %2B).
std::string PercentEncode(std::string_view text);

// The URL with name=value for every field, encoded, joined by "&", in the order given: as its query when it has
// none, else after its query and an "&"; always before a "#fragment". No fields: the URL unchanged.
std::string AppendQuery(std::string_view url, const QueryFields& fields);

} // namespace engine
