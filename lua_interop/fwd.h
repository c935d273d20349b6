// Names shared by every part of the binding layer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

namespace interop {

class State;
class Value;
class Table;
class Function;

// Binary-safe bytes; travel to and from Lua as strings.
using Bytes = std::vector<std::uint8_t>;

// A host module loader: gets the module name (and may rewrite it), returns the chunk's text or nothing.
using Loader = std::function<std::optional<Bytes>(std::string& name)>;

// One registered Lua-facing name with its one-line documentation and what a reference needs to place it.
struct Doc {
    std::string name;  // as Lua writes it: "LocalStorage.FileStorage:Load", "Corvane.Asset.AssetService.Get"
    std::string kind;  // "class", "constructor", "method", "function", "property", "event", "enum", "metamethod"
    std::string text;
    std::string owner; // the class or namespace holding the name ("LocalStorage.FileStorage"); empty for a class
    std::vector<std::string> bases;                          // a class: its registered bases, as declared
    std::vector<std::pair<std::string, lua_Integer>> values; // an enum: its constants, as registered
    bool writable = false; // a property that Lua can assign
    bool isStatic = false; // a property of the class table (Class.Name), not of its objects
};

} // namespace interop
