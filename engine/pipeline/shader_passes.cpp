// The shader pass table, with the built-in shaders.
#include "engine/pipeline/shader_passes.h"

#include <map>
#include <mutex>

namespace engine {

namespace {

// One table, built on first use, maps shader names to their tags. Register and Tags both take its
// lock, and Tags returns a copy, so a later Register cannot change a list a caller already holds.
struct Table {
    std::mutex lock;
    std::map<std::string, std::vector<std::string>, std::less<>> passes{
        {"Standard/Lit", {"ForwardLit", "ShadowCaster", "DepthOnly"}},
        {"Standard/Unlit", {"DefaultUnlit"}},
        {"UI/Default", {"DefaultUnlit"}},
    };
};

Table& GetTable()
{
    static Table table;
    return table;
}

} // namespace

void ShaderPasses::Register(std::string_view shaderName, std::vector<std::string> tags)
{
    Table& table = GetTable();
    std::lock_guard guard(table.lock);
    // This replaces built-in entries too. An empty list is stored as it is and gives a pass count
    // of 0, not the default tag.
    table.passes.insert_or_assign(std::string(shaderName), std::move(tags));
}

std::vector<std::string> ShaderPasses::Tags(std::string_view shaderName)
{
    Table& table = GetTable();
    std::lock_guard guard(table.lock);
    const auto found = table.passes.find(shaderName);
    if (found == table.passes.end())
        return {std::string(DEFAULT_UNLIT_TAG)};
    return found->second;
}

} // namespace engine
