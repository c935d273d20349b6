// The binding layer in one include: state, handles, conversions and the registration API.
#pragma once

#include "luabind/chronos.h"
#include "luabind/class.h"
#include "luabind/error.h"
#include "luabind/event.h"
#include "luabind/guard.h"
#include "luabind/handle.h"
#include "luabind/namespace.h"
#include "luabind/object.h"
#include "luabind/stack.h"
#include "luabind/state.h"
