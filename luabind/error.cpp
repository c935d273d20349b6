// The exceptions the binding layer throws on the host side.
#include "luabind/error.h"

namespace luabind {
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

} // namespace luabind
