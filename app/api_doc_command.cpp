// `corvane api-doc`: writes the Lua API reference of every host registration as Markdown.
#include "app/api_doc_command.h"

#include "app/exit_status.h"

#include "app/lua_api_markdown.h"

#include "core/start_up/host_types.h"

#include "lua_interop/state.h"

#include <exception>
#include <fstream>
#include <ostream>

namespace Corvane::App {

// Builds the reference in memory from the records a fresh Lua state holds after RegisterHostTypes,
// then writes it out in one go. Registration and rendering come before the file is opened, so an
// exception in them leaves an existing reference untouched.
int ApiDoc(const std::filesystem::path& target, std::ostream& out, std::ostream& err)
{
    namespace fs = std::filesystem;
    try {
        interop::State lua;
        RegisterHostTypes(lua);
        const std::string markdown = LuaApiMarkdown(lua.Docs());
        if (target.has_parent_path())
            fs::create_directories(target.parent_path());
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        file << markdown;
        file.close();
        // The stream does not throw by default; a failed open, write or flush shows here, after
        // close has pushed out the buffer.
        if (!file) {
            err << "corvane: cannot write " << target.string() << '\n';
            return EXIT_BAD_INPUT;
        }
        out << "Wrote the Lua API reference (" << lua.Docs().size() << " entries) to " << target.string() << '\n';
        return EXIT_OK;
    } catch (const std::exception& exception) {
        err << "corvane: cannot write the Lua API reference to " << target.string() << ": " << exception.what() << '\n';
        return EXIT_BAD_INPUT;
    }
}

} // namespace Corvane::App
