// The exceptions the binding layer throws on the host side.
#pragma once

#include <stdexcept>
#include <string>

namespace interop {

// A Lua error that reached the host: the Lua message and the traceback of where it was raised.
class LuaError : public std::runtime_error {
public:
    explicit LuaError(std::string message, std::string traceback = {});

    const std::string& Message() const noexcept { return m_message; }
    const std::string& Traceback() const noexcept { return m_traceback; }

private:
    std::string m_message;
    std::string m_traceback;
};

// A Lua value read by the host did not have the type asked for ("number expected, got string").
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// An argument of a call from Lua failed its conversion; the guard reports it as Lua's "bad argument #n".
class ArgError : public std::runtime_error {
public:
    ArgError(int index, const std::string& message) : std::runtime_error(message), m_index(index) {}
    int Index() const noexcept { return m_index; }

private:
    int m_index;
};

} // namespace detail
} // namespace interop
