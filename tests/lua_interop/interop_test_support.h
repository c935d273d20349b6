// A fresh Lua state per test, with helpers to run chunks and catch their errors.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lua_interop/interop.h"

namespace interop::testing {

class LuaTest : public ::testing::Test {
protected:
    std::vector<Value> Run(std::string_view code) { return lua.DoString(code, "=test"); }

    // The value of a Lua expression as T.
    template <class T = Value>
    T Eval(std::string_view expression)
    {
        return Run("return " + std::string(expression)).at(0).As<T>();
    }

    // The message of the Lua error the chunk raises, or "<no error>".
    std::string ErrorOf(std::string_view code)
    {
        try {
            Run(code);
        } catch (const LuaError& e) {
            return e.Message();
        }
        return "<no error>";
    }

    State lua;
};

} // namespace interop::testing
