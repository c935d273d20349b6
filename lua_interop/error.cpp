// The exceptions the binding layer throws on the host side.
#include "lua_interop/error.h"

namespace interop {
namespace {

std::string Describe(const std::string& message, const std::string& traceback)
{
    return traceback.empty() ? message : message + "\n" + traceback;
}

} // namespace

LuaError::LuaError(std::string message, std::string traceback)
    : std::runtime_error(Describe(message, traceback)), m_message(std::move(message)), m_traceback(std::move(traceback))
{
}

} // namespace interop
