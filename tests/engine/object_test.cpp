// Object identity, Ref handles and lifetime tokens.
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;

namespace {

class Plain : public Component {};

// Has no tie to Object, so a Ref to it has to learn of the destruction through the component that
// implements it.
struct IGreeter {
    virtual ~IGreeter() = default;
    virtual int Greet() const = 0;
};

class Greeter : public Behaviour, public IGreeter {
public:
    int Greet() const override { return 7; }
};

} // namespace

TEST(Object, InstanceIdsAreNeverReusedEvenAfterDestroy)
{
    // insert reports false for an id seen before. Three rounds with an object, its transform and
    // one component give 9 distinct ids.
    std::set<std::int64_t> seen;
    for (int round = 0; round < 3; ++round) {
        GameObject* object = GameObject::Create("o");
        Component* component = object->AddComponent<Plain>();
        EXPECT_TRUE(seen.insert(object->GetInstanceID()).second);
        EXPECT_TRUE(seen.insert(object->GetTransform()->GetInstanceID()).second);
        EXPECT_TRUE(seen.insert(component->GetInstanceID()).second);
        Object::DestroyImmediate(object);
        // Runs a frame after the destruction, so the next round creates its objects with the old
        // ones gone.
        Engine::Step(0.1f);
    }
    EXPECT_EQ(seen.size(), 9u);
}

TEST(Object, RefReadsNullAtOnceAfterDeferredDestroy)
{
    GameObject* object = GameObject::Create("o");
    Greeter* greeter = object->AddComponent<Greeter>();
    // The child is there to show that destroying the parent also ends the objects below it.
    GameObject* child = GameObject::Create("child", object->GetTransform());
    Ref<GameObject> objectRef(object);
    Ref<Greeter> greeterRef(greeter);
    Ref<Transform> childTransform(child->GetTransform());
    std::weak_ptr<const void> token = greeter->LifetimeToken();

    // The destruction is deferred, yet the checks before the next Step already expect null handles
    // and an expired token. Code holding a Ref therefore need not wait for the end of the frame.
    Object::Destroy(object);

    EXPECT_EQ(objectRef.Get(), nullptr);
    EXPECT_EQ(greeterRef.Get(), nullptr);
    EXPECT_EQ(childTransform.Get(), nullptr);
    EXPECT_FALSE(objectRef);
    EXPECT_TRUE(token.expired());
    Engine::Step(0.1f);
    // Read once more after the frame has run, so the handle must not depend on the component still
    // being there.
    EXPECT_EQ(greeterRef.Get(), nullptr);
}

TEST(Object, DestroyingAComponentLeavesItsObjectAlive)
{
    GameObject* object = GameObject::Create("o");
    Plain* plain = object->AddComponent<Plain>();
    Ref<Plain> ref(plain);
    std::weak_ptr<const void> objectToken = object->LifetimeToken();

    Object::Destroy(plain);

    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(objectToken.expired());
    // The lookup on the object skips the component at once, before the frame that finishes the
    // destruction.
    EXPECT_EQ(object->GetComponent<Plain>(), nullptr);
    // The object must also come through the deferred part of its component's destruction.
    Engine::Step(0.1f);
    EXPECT_FALSE(objectToken.expired());
}

TEST(Object, RefToAnInterfaceAndCasts)
{
    GameObject* object = GameObject::Create("o");
    Greeter* greeter = object->AddComponent<Greeter>();
    Ref<IGreeter> asInterface(static_cast<IGreeter*>(greeter));
    Ref<Behaviour> asBase = Ref<Greeter>(greeter);

    ASSERT_TRUE(asInterface);
    EXPECT_EQ(asInterface->Greet(), 7);
    EXPECT_EQ(RefCast<Greeter>(asBase).Get(), greeter);
    // A cast to a class the component does not have gives a null Ref, as dynamic_cast would.
    EXPECT_EQ(RefCast<Plain>(Ref<Component>(greeter)).Get(), nullptr);
    EXPECT_TRUE(asBase == Ref<Behaviour>(greeter));

    // Destroyed through the class pointer, and the handles made from the interface and from the
    // base both read null.
    Object::Destroy(greeter);
    EXPECT_EQ(asInterface.Get(), nullptr);
    EXPECT_TRUE(asBase == nullptr);
}

TEST(Object, EmptyRefsAndNullAreHarmless)
{
    Ref<GameObject> empty;
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_TRUE(empty == nullptr);
    // Null is accepted by both forms; the test passes if the calls return.
    Object::Destroy(nullptr);
    Object::DestroyImmediate(nullptr);
}

TEST(Object, ComponentNameIsItsObjectName)
{
    GameObject* object = GameObject::Create("before");
    Plain* plain = object->AddComponent<Plain>();
    // The name belongs to the object: setting it through one component changes what the object and
    // its other components report.
    plain->SetName("after");
    EXPECT_EQ(object->GetName(), "after");
    EXPECT_EQ(object->GetTransform()->GetName(), "after");
}
