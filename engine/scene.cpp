// Scenes and the scene manager: the active scene, loads that build and wake, unloads, the surviving scene.
#include "engine/scene.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

#include <algorithm>

#include <fmt/format.h>

namespace engine {

using detail::GetWorld;
using detail::World;

namespace {

// Copies the roots into a separate list, so a loop over it stays valid when the calls it makes add
// or remove roots of the scene.
std::vector<Ref<GameObject>> RootRefs(const Scene& scene)
{
    std::vector<Ref<GameObject>> roots;
    for (GameObject* root : scene.GetRootGameObjects())
        roots.emplace_back(root);
    return roots;
}

void DestroyRoots(const Scene& scene)
{
    for (const Ref<GameObject>& root : RootRefs(scene))
        Object::Destroy(root.Get());
}

} // namespace

Scene::Scene(std::string name) : Object(std::move(name)) {}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const
{
    std::vector<GameObject*> roots;
    roots.reserve(m_roots.size());
    for (const auto& root : m_roots)
        roots.push_back(root.get());
    return roots;
}

void Scene::OnDestroyRequested(bool)
{
    Log::Error("A scene is not destroyed but unloaded, through SceneManager::UnloadScene.");
}

Scene& SceneManager::GetActiveScene()
{
    World& world = GetWorld();
    // Creates on demand, which also covers Unload leaving no active scene: with no scenes, this
    // call takes GetSceneCount from 0 to 1. Plain new is used because make_unique cannot reach the
    // private constructor.
    if (!world.activeScene) {
        world.scenes.push_back(std::unique_ptr<Scene>(new Scene(std::string())));
        world.activeScene = world.scenes.back().get();
    }
    return *world.activeScene;
}

bool SceneManager::SetActiveScene(Scene& scene)
{
    World& world = GetWorld();
    // activeScene is a raw pointer that Unload replaces when its scene goes; a scene already
    // unloaded would not get that replacement.
    if (!scene.IsLoaded() || &scene == world.dontDestroyOnLoad.get()) {
        Log::Error("Only a loaded scene other than the surviving one can be made active.");
        return false;
    }
    world.activeScene = &scene;
    return true;
}

Scene& SceneManager::LoadScene(std::string name, const SceneBuilder& build, LoadSceneMode mode)
{
    World& world = GetWorld();
    // A refused call does not run its builder, and the scene it returns is the active one, not a
    // new one.
    if (world.buildingScene) {
        Log::Error("A scene cannot be loaded while another one is being built.");
        return GetActiveScene();
    }
    // Collected before the new scene joins the list, and kept apart because Unload erases from
    // world.scenes. With A and B loaded, a Single load of C collects A and B, makes C active, then
    // unloads A and B.
    std::vector<Scene*> replaced;
    if (mode == LoadSceneMode::Single) {
        for (const auto& scene : world.scenes)
            replaced.push_back(scene.get());
    }
    world.scenes.push_back(std::unique_ptr<Scene>(new Scene(std::move(name))));
    Scene& loaded = *world.scenes.back();
    // Active before the old scenes go, so objects made by unload handlers land in the new one.
    if (mode == LoadSceneMode::Single || !world.activeScene)
        world.activeScene = &loaded;
    for (Scene* scene : replaced)
        Unload(*scene);
    Build(loaded, build);
    return loaded;
}

void SceneManager::UnloadScene(Scene& scene)
{
    if (!scene.IsLoaded())
        return;
    if (&scene == GetWorld().dontDestroyOnLoad.get()) {
        Log::Error("The scene of the objects that survive scene loads cannot be unloaded.");
        return;
    }
    // Its builder would go on making objects in a scene nobody unloads again.
    if (scene.IsBuilding()) {
        Log::Error(fmt::format("The scene '{0}' cannot be unloaded while it is being built.", scene.GetName()));
        return;
    }
    Unload(scene);
}

void SceneManager::Unload(Scene& scene)
{
    World& world = GetWorld();
    // From here on UnloadScene ignores the scene, and SetActiveScene and MoveGameObjectToScene
    // refuse it, also when SceneUnloaded handlers call them.
    scene.m_loaded = false;
    DestroyRoots(scene);
    detail::ObjectAccess::MarkDestroyed(scene);
    auto found = std::find_if(world.scenes.begin(), world.scenes.end(),
                              [&scene](const auto& entry) { return entry.get() == &scene; });
    if (found != world.scenes.end()) {
        // Freed with the frame's other destroys, so handlers and teardown callbacks can still read it.
        world.graveyard.push_back(std::move(*found));
        // Only the emptied list slot goes; the graveyard now owns the Scene itself, so the
        // reference stays usable below.
        world.scenes.erase(found);
    }
    // With A, B and C loaded and B active, unloading B makes A active. With none left the pointer
    // is null, and GetActiveScene makes an empty scene when next asked.
    if (world.activeScene == &scene)
        world.activeScene = world.scenes.empty() ? nullptr : world.scenes.front().get();
    // Raised last, so handlers find the scene out of the list and the active scene already
    // replaced.
    SceneUnloaded().Invoke(scene);
}

std::size_t SceneManager::GetSceneCount() { return GetWorld().scenes.size(); }

Scene* SceneManager::GetSceneAt(std::size_t index)
{
    World& world = GetWorld();
    return index < world.scenes.size() ? world.scenes[index].get() : nullptr;
}

std::vector<Scene*> SceneManager::GetAllScenes()
{
    World& world = GetWorld();
    std::vector<Scene*> scenes;
    scenes.reserve(world.scenes.size() + 1);
    for (const std::unique_ptr<Scene>& scene : world.scenes)
        scenes.push_back(scene.get());
    if (world.dontDestroyOnLoad)
        scenes.push_back(world.dontDestroyOnLoad.get());
    return scenes;
}

Scene& SceneManager::GetDontDestroyOnLoadScene()
{
    // Kept outside world.scenes, which is why a Single load does not collect it for unloading and
    // GetSceneAt cannot return it.
    World& world = GetWorld();
    if (!world.dontDestroyOnLoad)
        world.dontDestroyOnLoad.reset(new Scene("DontDestroyOnLoad"));
    return *world.dontDestroyOnLoad;
}

Event<Scene&>& SceneManager::SceneUnloaded()
{
    static Event<Scene&> unloaded;
    return unloaded;
}

Scene& SceneManager::BuildFirstScene(std::string name, const SceneBuilder& build)
{
    Scene& scene = GetActiveScene();
    scene.SetName(std::move(name));
    Build(scene, build);
    return scene;
}

void SceneManager::Build(Scene& scene, const SceneBuilder& build)
{
    World& world = GetWorld();
    world.buildingScene = &scene;
    scene.m_building = true;
    if (build)
        Guarded([&] { build(scene); });
    // Both marks are cleared before the objects wake, so code that runs on waking may load scenes
    // again. Guarded keeps an exception from the builder from skipping this.
    scene.m_building = false;
    world.buildingScene = nullptr;
    // Waking one root can destroy another, so each is looked up again just before its turn. Roots
    // added while this loop runs are not in the copied list.
    for (const Ref<GameObject>& root : RootRefs(scene)) {
        if (GameObject* live = root.Get())
            live->RefreshSubtree();
    }
}

bool SceneManager::MoveGameObjectToScene(GameObject& root, Scene& scene)
{
    if (root.IsDestroyed() || root.GetParentObject() || !scene.IsLoaded()) {
        Log::Error(fmt::format("MoveGameObjectToScene: '{0}' must be a live root object and '{1}' a loaded scene.",
                               root.GetName(), scene.GetName()));
        return false;
    }
    // A root already in the target scene counts as success and is left untouched.
    if (root.GetScene() != &scene)
        root.MoveToScene(scene);
    return true;
}

void SceneManager::MoveToSurvivors(GameObject& root)
{
    Scene& survivors = GetDontDestroyOnLoadScene();
    if (root.GetScene() != &survivors)
        root.MoveToScene(survivors);
}

void SceneManager::DestroyEverything()
{
    World& world = GetWorld();
    // A function rather than one list, because the scenes are gathered afresh after the teardown
    // callbacks have run.
    auto everyScene = [&world] {
        std::vector<Scene*> scenes;
        for (const auto& scene : world.scenes)
            scenes.push_back(scene.get());
        if (world.dontDestroyOnLoad)
            scenes.push_back(world.dontDestroyOnLoad.get());
        return scenes;
    };
    for (const Scene* scene : everyScene())
        DestroyRoots(*scene);
    detail::CarryOutDestroys();
    // What the teardown callbacks made is released without callbacks of its own. They may have loaded scenes (and so
    // freed some of the earlier ones): walk those loaded now.
    for (const Scene* scene : everyScene()) {
        for (GameObject* root : scene->GetRootGameObjects())
            root->MarkSubtreeDestroyed();
    }
    // Must come before the scenes are freed: stopping a routine lowers the routine count on its
    // owner, which therefore still has to exist.
    detail::StopAllRoutines();
    world.pendingStart.clear();
    // Nulled before the scenes it could point into are freed; the next GetActiveScene call creates
    // the fresh empty scene.
    world.activeScene = nullptr;
    world.scenes.clear();
    world.dontDestroyOnLoad.reset();
    detail::CompactBehaviours();
    detail::CompactRoutines();
}

} // namespace engine
