// Scenes: where new objects go, loads that replace or add, the surviving scene, unload notifications.
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace engine;
using enginetest::Journal;
using CorvaneTest::LogCapture;
using enginetest::Recorder;

TEST(Scene, NewRootsGoToTheActiveScene)
{
    Scene& first = SceneManager::GetActiveScene();
    GameObject* a = GameObject::Create("a");
    GameObject* child = GameObject::Create("child", a->GetTransform());
    EXPECT_EQ(a->GetScene(), &first);
    EXPECT_EQ(child->GetScene(), &first);
    // The child belongs to the scene through its parent, so the list of roots holds a alone.
    EXPECT_EQ(first.GetRootGameObjects(), (std::vector<GameObject*>{a}));

    Scene& second = SceneManager::LoadScene("second", nullptr, LoadSceneMode::Additive);
    EXPECT_EQ(&SceneManager::GetActiveScene(), &first) << "an additive load keeps the active scene";
    // The additive load left the first scene active, so the second has to be made active before
    // new roots go there.
    ASSERT_TRUE(SceneManager::SetActiveScene(second));
    GameObject* b = GameObject::Create("b");
    EXPECT_EQ(b->GetScene(), &second);

    child->GetTransform()->SetParent(b->GetTransform());
    EXPECT_EQ(child->GetScene(), &second) << "a child follows its parent's scene";
    // Detaching leaves the child in the scene it is in at that moment. It becomes a root of the
    // second scene beside b, which makes two roots, and does not go back to the first.
    child->GetTransform()->SetParent(nullptr);
    EXPECT_EQ(second.GetRootCount(), 2u);
}

// While a builder runs, new objects belong to the scene being built, and their Awake is held back
// until the builder has returned.
TEST(Scene, BuilderObjectsWakeAfterTheBuilderReturns)
{
    Journal journal;
    SceneManager::LoadScene("level", [&journal](Scene& scene) {
        EXPECT_TRUE(scene.IsBuilding());
        GameObject* object = GameObject::Create("o");
        EXPECT_EQ(object->GetScene(), &scene);
        Recorder* first = object->AddComponent<Recorder>(journal, "first");
        // The recorder writes its own Awake entry before calling this hook, so "sibling seen"
        // follows "first.Awake" in the expected order.
        first->onAwake = [&journal](Recorder& self) {
            // A sibling added later in the builder is already there when the scene wakes.
            journal.push_back(self.GetGameObject()->GetComponents<Recorder>().size() == 2 ? "sibling seen" : "alone");
        };
        object->AddComponent<Recorder>(journal, "second");
        GameObject::Create("child", object->GetTransform())->AddComponent<Recorder>(journal, "child");
        journal.push_back("built");
    });
    // Each component gets Awake and OnEnable together before the next one is woken, and the
    // parent's components come before the child's.
    EXPECT_EQ(journal, (Journal{"built", "first.Awake", "sibling seen", "first.OnEnable", "second.Awake",
                                "second.OnEnable", "child.Awake", "child.OnEnable"}));
}

TEST(Scene, SingleLoadDestroysTheOldRootsButNotTheSurvivors)
{
    Journal journal;
    LogCapture log;
    Scene& old = SceneManager::GetActiveScene();
    // The load ends the old scene, so its end is checked through this reference, which then reads
    // false, and not through the plain one.
    Ref<Scene> oldRef(&old);
    GameObject* doomed = GameObject::Create("doomed");
    doomed->AddComponent<Recorder>(journal, "doomed");
    GameObject* survivor = GameObject::Create("survivor");
    survivor->AddComponent<Recorder>(journal, "survivor");
    GameObject* survivorChild = GameObject::Create("survivorChild", survivor->GetTransform());
    // Given a component, the call keeps the whole object it sits on, and the child goes along with
    // it.
    Object::DontDestroyOnLoad(survivor->GetComponent<Recorder>());
    Ref<GameObject> doomedRef(doomed);
    Ref<GameObject> survivorRef(survivor);
    std::vector<std::string> unloaded;
    SceneManager::SceneUnloaded().Add([&](Scene& scene) {
        unloaded.push_back(scene.GetName());
        EXPECT_FALSE(doomedRef) << "the roots read destroyed when the event is raised";
    });
    // Drops the Awake and OnEnable entries written so far, so the later comparison holds only what
    // happens from the load on.
    journal.clear();

    Scene& next = SceneManager::LoadScene("next", nullptr);

    EXPECT_EQ(unloaded, (std::vector<std::string>{""}));
    EXPECT_FALSE(doomedRef);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(&SceneManager::GetActiveScene(), &next);
    // The surviving scene is not included in the count, although it holds objects at this point.
    EXPECT_EQ(SceneManager::GetSceneCount(), 1u);
    ASSERT_TRUE(survivorRef);
    EXPECT_EQ(survivor->GetScene(), &SceneManager::GetDontDestroyOnLoadScene());
    EXPECT_EQ(survivorChild->GetScene(), &SceneManager::GetDontDestroyOnLoadScene());
    EXPECT_EQ(SceneManager::GetDontDestroyOnLoadScene().GetName(), "DontDestroyOnLoad");

    Engine::Step(0.1f);
    // The old object reads destroyed as soon as the load returns, but its OnDisable and OnDestroy
    // come only in the next step, after the survivor's LateUpdate. It gets no Start, as no frame
    // was stepped before the load.
    EXPECT_EQ(journal, (Journal{"survivor.Start", "survivor.Update", "survivor.LateUpdate", "doomed.OnDisable",
                                "doomed.OnDestroy"}));
    // A second load shows that surviving is lasting and not used up by the first one.
    SceneManager::LoadScene("third", nullptr);
    EXPECT_TRUE(survivorRef);
    EXPECT_TRUE(log.Messages(LogType::Error).empty());
}

// Only a root can be kept. The refused child stays in the active scene with a warning and is
// destroyed with it at the next load.
TEST(Scene, DontDestroyOnLoadOfAChildIsRefused)
{
    LogCapture log;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->GetTransform());
    Object::DontDestroyOnLoad(child);
    EXPECT_EQ(child->GetScene(), &SceneManager::GetActiveScene());
    EXPECT_EQ(log.Messages(LogType::Warning).size(), 1u);
    SceneManager::LoadScene("next", nullptr);
    EXPECT_TRUE(child->IsDestroyed());
}

TEST(Scene, UnloadingAnAdditiveSceneKeepsTheOthers)
{
    Scene& main = SceneManager::GetActiveScene();
    GameObject* kept = GameObject::Create("kept");
    // The extra scene is not the active one, yet the object made by its builder lands in it,
    // because a scene being built comes first.
    Scene& extra = SceneManager::LoadScene("extra", [](Scene&) { GameObject::Create("extra object"); },
                                           LoadSceneMode::Additive);
    ASSERT_EQ(extra.GetRootCount(), 1u);
    Ref<GameObject> extraObject(extra.GetRootGameObjects().front());
    int unloads = 0;
    SceneManager::SceneUnloaded().Add([&unloads](Scene&) { ++unloads; });

    SceneManager::UnloadScene(extra);

    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(extraObject);
    EXPECT_FALSE(kept->IsDestroyed());
    EXPECT_EQ(SceneManager::GetSceneCount(), 1u);
    EXPECT_EQ(SceneManager::GetSceneAt(0), &main);
    // An index past the last scene gives null.
    EXPECT_EQ(SceneManager::GetSceneAt(1), nullptr);
}

// There is an active scene at each point: unloading the first passes the role to the second, and
// unloading the last one leaves a new, loaded scene in its place.
TEST(Scene, UnloadingTheActiveSceneActivatesAnother)
{
    Scene& first = SceneManager::GetActiveScene();
    Scene& second = SceneManager::LoadScene("second", nullptr, LoadSceneMode::Additive);
    SceneManager::UnloadScene(first);
    EXPECT_EQ(&SceneManager::GetActiveScene(), &second);
    SceneManager::UnloadScene(second);
    Scene& fresh = SceneManager::GetActiveScene();
    EXPECT_TRUE(fresh.IsLoaded());
    EXPECT_EQ(SceneManager::GetSceneCount(), 1u);
}

TEST(Scene, TheSurvivingSceneCannotBeUnloadedOrMadeActive)
{
    LogCapture log;
    Scene& survivors = SceneManager::GetDontDestroyOnLoadScene();
    SceneManager::UnloadScene(survivors);
    EXPECT_TRUE(survivors.IsLoaded());
    EXPECT_FALSE(SceneManager::SetActiveScene(survivors));
    // One error for the refused unload and one for the refused activation.
    EXPECT_EQ(log.Messages(LogType::Error).size(), 2u);
}

TEST(Scene, ASceneCannotBeUnloadedByItsOwnBuilder)
{
    LogCapture log;
    Journal journal;
    Scene& built = SceneManager::LoadScene("built", [&journal](Scene& scene) {
        // The unload is refused with an error and the builder carries on, so the object created
        // next still belongs to this scene.
        SceneManager::UnloadScene(scene);
        GameObject::Create("late")->AddComponent<Recorder>(journal, "late");
    }, LoadSceneMode::Additive);
    Engine::Step(0.1f);
    // A second step shows that the unload was not merely put off. Start appears once, while Update
    // and LateUpdate appear in both frames.
    Engine::Step(0.1f);
    EXPECT_TRUE(built.IsLoaded());
    EXPECT_EQ(built.GetRootCount(), 1u);
    EXPECT_EQ(journal, (Journal{"late.Awake", "late.OnEnable", "late.Start", "late.Update", "late.LateUpdate",
                                "late.Update", "late.LateUpdate"}));
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
}

// Surviving is a matter of the scene an object is in, not a lasting mark on it: once moved back,
// the root is destroyed by the next load like its neighbours.
TEST(Scene, MovingASurvivorBackIntoALoadedSceneEndsWithThatScene)
{
    LogCapture log;
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root->GetTransform());
    Object::DontDestroyOnLoad(root);
    Scene& next = SceneManager::LoadScene("next", nullptr);

    // Moving the root takes its child along, but the child does not count as a root, so the scene
    // has one.
    ASSERT_TRUE(SceneManager::MoveGameObjectToScene(*root, next));
    EXPECT_EQ(root->GetScene(), &next);
    EXPECT_EQ(child->GetScene(), &next);
    EXPECT_EQ(next.GetRootCount(), 1u);

    // The refusal returns false and logs one error, even though the child is already in the scene
    // it is sent to.
    EXPECT_FALSE(SceneManager::MoveGameObjectToScene(*child, next)) << "only a root moves";
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);

    Ref<GameObject> rootRef(root);
    SceneManager::LoadScene("third", nullptr);
    EXPECT_FALSE(rootRef);
}
