// Everything of the host that the Lua program reaches: the registration of every script-facing class.
#include "lua/host_types.h"

#include "lua/engine_lua/engine_types_lua.h"

#include "luabind/state.h"

namespace Corvane {

// Each beside its class, in <name>_lua.cpp.
void RegisterGameSystemSetting(luabind::State& lua);
void RegisterFileStorage(luabind::State& lua);
void RegisterGlobalCoroutineRunnerService(luabind::State& lua);
void RegisterSlotProvider(luabind::State& lua);
void RegisterAssetService(luabind::State& lua);
void RegisterAssetReference(luabind::State& lua);
void RegisterAssetAsyncLoadHandle(luabind::State& lua);
void RegisterAutoRecycle(luabind::State& lua);
void RegisterSpriteAssetAssignment(luabind::State& lua);
void RegisterIconAssetAssignment(luabind::State& lua);
void RegisterSceneInstance(luabind::State& lua);
void RegisterConfigUtil(luabind::State& lua);
void RegisterEventInstance(luabind::State& lua);
void RegisterAchievement(luabind::State& lua);

void RegisterHostTypes(luabind::State& state)
{
    // Engine types first: host classes derive from them or hand them out.
    RegisterEngineMath(state);
    RegisterEngineObjects(state);
    RegisterEngineApplication(state);

    RegisterGameSystemSetting(state);
    RegisterFileStorage(state);
    RegisterGlobalCoroutineRunnerService(state);
    RegisterSlotProvider(state);
    RegisterAssetReference(state);
    RegisterAssetAsyncLoadHandle(state);
    RegisterSceneInstance(state);
    RegisterAssetService(state);
    RegisterAutoRecycle(state);
    RegisterSpriteAssetAssignment(state);
    RegisterIconAssetAssignment(state);
    RegisterConfigUtil(state);
    RegisterEventInstance(state);
    RegisterAchievement(state);
}

} // namespace Corvane
