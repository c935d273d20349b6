// Scenes own root game objects; the scene manager loads, replaces and unloads them.
#pragma once

#include "engine/event.h"
#include "engine/object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene final : public Object {
public:
    ~Scene() override;

    std::size_t GetRootCount() const { return m_roots.size(); }
    std::vector<GameObject*> GetRootGameObjects() const;
    // False once unloaded (the scene then also reads as destroyed).
    bool IsLoaded() const { return m_loaded; }
    // True while its builder runs: its objects wake when the builder has returned.
    bool IsBuilding() const { return m_building; }

private:
    friend class GameObject;
    friend class SceneManager;

    explicit Scene(std::string name);

    void OnDestroyRequested(bool immediate) override;

    std::vector<std::unique_ptr<GameObject>> m_roots;
    bool m_loaded = true;
    bool m_building = false;
};

enum class LoadSceneMode { Single, Additive };

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    // There is always an active scene; before any load it is an empty one named "".
    static Scene& GetActiveScene();
    // False (with an error logged) for a scene that is not loaded or is the one that survives loads.
    static bool SetActiveScene(Scene& scene);

    // Builds a new scene named `name` at once: `build` creates its objects (GameObject::Create places roots in it),
    // then they wake. Single: every loaded scene except the surviving one is unloaded first and the new scene becomes
    // the active one. Additive: the active scene stays. An exception from `build` is logged; the objects made so far
    // stay and wake.
    static Scene& LoadScene(std::string name, const SceneBuilder& build, LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's roots (deferred, like Object::Destroy), raises SceneUnloaded and drops the scene. When it
    // was the active scene, the first remaining one (or a new empty one) becomes active. Refused (error logged) for
    // the surviving scene and for a scene that is being built.
    static void UnloadScene(Scene& scene);

    // Loaded scenes in load order, without the surviving one.
    static std::size_t GetSceneCount();
    static Scene* GetSceneAt(std::size_t index);
    // Every loaded scene in load order, then the surviving one when it has been made: the order in which scenes are
    // walked for lookups and drawn.
    static std::vector<Scene*> GetAllScenes();
    // The scene of the objects given to Object::DontDestroyOnLoad, created on first use; named "DontDestroyOnLoad".
    static Scene& GetDontDestroyOnLoadScene();
    // Moves a live root object (with its subtree) into a loaded scene, e.g. out of the surviving one. False, with an
    // error logged, for an object that is not a root or a scene that is not loaded.
    static bool MoveGameObjectToScene(GameObject& root, Scene& scene);

    // Raised for every scene unloaded by a load or by UnloadScene, after its roots read as destroyed.
    static Event<Scene&>& SceneUnloaded();

private:
    friend class Engine;
    friend class Object;

    // Boot's first scene: the initial empty scene takes the name and is built in place, so objects made by earlier
    // load-stage hooks stay.
    static Scene& BuildFirstScene(std::string name, const SceneBuilder& build);
    static void Build(Scene& scene, const SceneBuilder& build);
    static void MoveToSurvivors(GameObject& root);
    static void Unload(Scene& scene);
    // Shutdown: every object destroyed and torn down, one fresh empty scene left.
    static void DestroyEverything();
};

} // namespace engine
