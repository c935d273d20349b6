// The binding layer in one include: state, handles, conversions and the registration API.
#pragma once

#include "lua_interop/chronos.h"
#include "lua_interop/class.h"
#include "lua_interop/error.h"
#include "lua_interop/event.h"
#include "lua_interop/guard.h"
#include "lua_interop/handle.h"
#include "lua_interop/host_class.h"
#include "lua_interop/namespace.h"
#include "lua_interop/object.h"
#include "lua_interop/stack.h"
#include "lua_interop/state.h"
