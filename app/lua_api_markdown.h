// The Lua API reference as Markdown, made from the documentation records of the registrations.
#pragma once

#include <string>
#include <vector>

namespace interop {
struct Doc;
}

namespace Corvane::App {

// One section per namespace and per class, sorted by path; a class's members grouped by kind and sorted by name,
// overloads by their text, so the same records give the same text in any order. A member's text
// "usage: description" shows its usage as code.
std::string LuaApiMarkdown(const std::vector<interop::Doc>& docs);

} // namespace Corvane::App
