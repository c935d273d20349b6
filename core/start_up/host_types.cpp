// Everything of the host that the Lua program reaches: the registration of every script-facing class.
#include "core/start_up/host_types.h"

#include "engine_lua/engine_types_lua.h"

#include "lua_interop/state.h"

namespace Corvane {

// Each beside its class, in <name>_lua.cpp.
void RegisterGameSystemSetting(interop::State& lua);
// Each declaration here must match its definition exactly, namespace and parameter included,
// because a mismatch shows up only when linking. Adding a class takes two edits: a declaration in
// this list and a call in RegisterHostTypes. With the declaration alone the program still builds,
// and the class is simply never registered from here.
void RegisterFileStorage(interop::State& lua);
void RegisterGlobalCoroutineRunnerService(interop::State& lua);
void RegisterSlotProvider(interop::State& lua);
void RegisterAssetService(interop::State& lua);
void RegisterAssetReference(interop::State& lua);
void RegisterAssetAsyncLoadHandle(interop::State& lua);
void RegisterAutoRecycle(interop::State& lua);
void RegisterSpriteAssetAssignment(interop::State& lua);
void RegisterIconAssetAssignment(interop::State& lua);
void RegisterSceneInstance(interop::State& lua);
void RegisterConfigUtil(interop::State& lua);
void RegisterAnimatorParameterLuaCommunicator(interop::State& lua);
void RegisterEventInstance(interop::State& lua);
void RegisterAchievement(interop::State& lua);
void RegisterLuaBinding(interop::State& lua);
void RegisterLuaGlobalEvent(interop::State& lua);
void RegisterEventReceivers(interop::State& lua);
void RegisterLuaBindingEvents(interop::State& lua);
void RegisterSAG(interop::State& lua);
void RegisterI18nService(interop::State& lua);
void RegisterUIViewBase(interop::State& lua);
void RegisterAutoReconnectTcpClient(interop::State& lua);
void RegisterHttpFileRequest(interop::State& lua);
void RegisterImageRemoteSpriteAssetAssignment(interop::State& lua);
void RegisterMaterialRemoteTextureAssetAssignment(interop::State& lua);
void RegisterCullMethod(interop::State& lua);
void RegisterSpatialAbstract(interop::State& lua);
void RegisterSceneArrangement(interop::State& lua);
void RegisterSceneLoadManager(interop::State& lua);
void RegisterSceneWallBlockModifier(interop::State& lua);
void RegisterRenderFeatureService(interop::State& lua);
void RegisterBoxBlurRenderer(interop::State& lua);
void RegisterInGameConsole(interop::State& lua);
void RegisterRemoteCmdClient(interop::State& lua);

// Runs straight through on one state: seven engine calls, then 35 host calls, one for each
// declaration above. Nothing is caught here, so an exception from one registration skips all those
// after it, while what the earlier ones did to the state stays.
void RegisterHostTypes(interop::State& state)
{
    // Engine types first: host classes derive from them or hand them out.
    RegisterEngineMath(state);
    // The RegisterEngine functions are not in the list above; they come from an included header.
    RegisterEngineObjects(state);
    RegisterEngineComponents(state);
    RegisterEngineUi(state);
    RegisterEngineAnimation(state);
    RegisterEngineApplication(state);
    RegisterEngineRender(state);

    // The host classes start here, so a call moved above this line would run before some engine
    // types are registered.
    RegisterGameSystemSetting(state);
    RegisterFileStorage(state);
    RegisterGlobalCoroutineRunnerService(state);
    RegisterSlotProvider(state);
    // The calls leave the order of the declarations here: the reference, the load handle and the
    // scene instance are registered before RegisterAssetService, which is declared ahead of two of
    // them. Only the order of calls decides what the state already holds at each step, so take
    // this sequence, not the list above, as the guide.
    RegisterAssetReference(state);
    RegisterAssetAsyncLoadHandle(state);
    RegisterSceneInstance(state);
    RegisterAssetService(state);
    RegisterAutoRecycle(state);
    RegisterSpriteAssetAssignment(state);
    RegisterIconAssetAssignment(state);
    RegisterConfigUtil(state);
    RegisterAnimatorParameterLuaCommunicator(state);
    RegisterEventInstance(state);
    RegisterAchievement(state);
    RegisterLuaBinding(state);
    RegisterLuaGlobalEvent(state);
    RegisterEventReceivers(state);
    RegisterLuaBindingEvents(state);
    RegisterSAG(state);
    RegisterI18nService(state);
    RegisterUIViewBase(state);
    RegisterAutoReconnectTcpClient(state);
    RegisterHttpFileRequest(state);
    RegisterImageRemoteSpriteAssetAssignment(state);
    RegisterMaterialRemoteTextureAssetAssignment(state);
    RegisterCullMethod(state);
    RegisterSpatialAbstract(state);
    RegisterSceneArrangement(state);
    RegisterSceneLoadManager(state);
    RegisterSceneWallBlockModifier(state);
    RegisterRenderFeatureService(state);
    RegisterBoxBlurRenderer(state);
    RegisterInGameConsole(state);
    RegisterRemoteCmdClient(state);
}

} // namespace Corvane
