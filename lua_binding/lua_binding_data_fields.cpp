// The kinds of binding data by the names documents give them.
#include "lua_binding/lua_binding_data_fields.h"

#include <fmt/format.h>

#include <string_view>

namespace {

using namespace Corvane::LuaBindingData;

// Turns one document entry into an owned binding-data object: Read takes the kind's name, finds
// its maker in KINDS, fills in the names and lets the new object parse its own "data". The entry
// is built aside and moved out last, so a read that throws leaves the caller's value as it was.
template <class T>
std::unique_ptr<LuaBindingDataBase> Make()
{
    return std::make_unique<T>();
}

struct Kind {
    std::string_view name;
    std::unique_ptr<LuaBindingDataBase> (*make)();
};

// Names are compared exactly, case included, and they are what documents store, so renaming one
// makes documents that use it fail to load.
constexpr Kind KINDS[] = {
    {"LuaBindingBooleanData", &Make<LuaBindingBooleanData>},
    {"LuaBindingIntegerData", &Make<LuaBindingIntegerData>},
    {"LuaBindingNumberData", &Make<LuaBindingNumberData>},
    {"LuaBindingStringData", &Make<LuaBindingStringData>},
    {"LuaBindingObjectData", &Make<LuaBindingObjectData>},
    {"LuaBindingObjectArrayData", &Make<LuaBindingObjectArrayData>},
    {"LuaBindingAssetReferenceData", &Make<LuaBindingAssetReferenceData>},
};

// Only absence is excused for an optional member: one that is present, even as null, still goes to
// the string reader.
std::string ReadText(const nlohmann::json& entry, const char* member, bool required, engine::DocumentContext& context)
{
    const auto found = entry.find(member);
    if (found == entry.end()) {
        if (required)
            throw engine::FieldError(fmt::format("a binding-data entry needs \"{0}\"", member));
        return {};
    }
    std::string text;
    engine::FieldTraits<std::string>::Read(*found, text, context);
    return text;
}

} // namespace

void engine::FieldTraits<std::unique_ptr<LuaBindingDataBase>>::Read(const nlohmann::json& value, Entry& out,
                                                                    DocumentContext& context)
{
    if (!value.is_object())
        detail::ThrowFieldError("a binding-data entry {\"kind\": ..., \"fieldName\": ..., \"data\": ...}", value);
    const std::string kind = ReadText(value, "kind", true, context);
    Entry entry;
    for (const Kind& known : KINDS) {
        if (known.name == kind)
            entry = known.make();
    }
    if (!entry)
        throw FieldError(fmt::format("\"{0}\" is no kind of binding data", kind));
    entry->FieldName = ReadText(value, "fieldName", true, context);
    entry->FieldType = ReadText(value, "fieldType", false, context);
    // Without "data" the entry keeps its value-initialised Data, such as 0, false or an empty
    // string.
    if (const auto data = value.find("data"); data != value.end()) {
        try {
            entry->ReadData(*data, context);
        } catch (const FieldError& error) {
            // The field's name is put in front, since the inner error knows only the value and not
            // which entry held it.
            throw FieldError(fmt::format("\"data\" of {0}: {1}", entry->FieldName, error.what()));
        }
    }
    out = std::move(entry);
}
