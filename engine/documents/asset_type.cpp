// Readable names of asset classes, for messages.
#include "engine/documents/asset_type.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

// Turns a std::type_info into a name for messages by demangling it and dropping a leading
// "engine::", with the raw type name as the fallback when demangling fails.
std::string ReadableTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
    constexpr std::string_view prefix = "engine::";
    // Shortens only names directly inside engine: "engine::Texture2D" becomes "Texture2D", while
    // "engine::detail::Foo" has a second "::" and stays whole.
    if (name.rfind(prefix, 0) == 0 && name.find("::", prefix.size()) == std::string::npos)
        name.erase(0, prefix.size());
    return name;
}

std::string AssetType::Name() const
{
    return m_index == std::type_index(typeid(Object)) ? std::string("Object") : ReadableTypeName(*m_info);
}

} // namespace engine
