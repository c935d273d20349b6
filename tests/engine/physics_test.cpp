// Physics: which pairs touch, the enter/stay/exit callbacks and their order, ray and capsule casts, 2D point
// overlaps.
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>

using namespace engine;
using CorvaneTest::LogCapture;
using enginetest::Journal;

namespace {

// Journals "<tag>.<Callback> <other object>" for every contact callback.
class ContactJournal final : public Behaviour {
public:
    // Keeps a reference to the journal, which therefore has to outlive the component.
    ContactJournal(Journal& journal, std::string tag) : m_journal(journal), m_tag(std::move(tag)) {}

    // Optional hook, called after the callback has been journalled and the collision copied, so a
    // hook that throws loses neither record.
    std::function<void(const Collision&)> onCollisionEnter;
    // Copies, so a test can inspect a contact after the step that reported it.
    std::vector<Collision> collisions;

protected:
    void OnCollisionEnter(const Collision& c) override
    {
        Note("OnCollisionEnter", c.GetGameObject());
        collisions.push_back(c);
        if (onCollisionEnter)
            onCollisionEnter(c);
    }
    void OnCollisionStay(const Collision& c) override { Note("OnCollisionStay", c.GetGameObject()); }
    void OnCollisionExit(const Collision& c) override { Note("OnCollisionExit", c.GetGameObject()); }
    void OnTriggerEnter(Collider& other) override { Note("OnTriggerEnter", other.GetGameObject()); }
    void OnTriggerStay(Collider& other) override { Note("OnTriggerStay", other.GetGameObject()); }
    void OnTriggerExit(Collider& other) override { Note("OnTriggerExit", other.GetGameObject()); }

private:
    // Writes the text that the tests compare literally; a missing other object shows as "?".
    void Note(const char* callback, const GameObject* other)
    {
        m_journal.push_back(m_tag + "." + callback + " " + (other ? other->GetName() : "?"));
    }

    Journal& m_journal;
    std::string m_tag;
};

// Places a new object, then adds the journal component if a journal is given, and the T last.
// Returns the T, so callers reach the object through GetGameObject. T is a collider in these
// tests, and the order in which colliders are made decides the order of the reported pairs.
template <typename T>
T* Body(const std::string& name, const Vector3& at, Journal* journal = nullptr)
{
    GameObject* object = GameObject::Create(name);
    object->GetTransform()->SetPosition(at);
    if (journal)
        object->AddComponent<ContactJournal>(*journal, name);
    return object->AddComponent<T>();
}

// One frame of a sixtieth of a second. The expected journals rely on each call giving one round of
// contact callbacks.
void Step() { Engine::Step(1.0f / 60.0f); }

} // namespace

TEST(PhysicsContacts, ShapesTouchWhenTheyOverlapInTheirPlacedAndScaledForms)
{
    struct Case {
        const char* what;
        std::function<void(GameObject*)> shapeA;
        std::function<void(GameObject*)> shapeB;
        Vector3 offset; // of B from A
        bool touch;
    };
    // Each factory returns a function that adds the shape to an object it is given, so the table
    // can describe shapes before the objects exist. Two spheres of radius 0.5 touch below a
    // distance of 1, hence the rows at 0.99 and 1.01.
    auto sphere = [](float r) { return [r](GameObject* o) { o->AddComponent<SphereCollider>()->SetRadius(r); }; };
    // The turn goes on the object's transform, not on the collider. A 2 x 2 box turned by 45
    // degrees reaches 1.414 along the axis. With a half extent or radius of 0.5 on the other side
    // the limit is 1.914, so 1.85 touches and 1.95 does not.
    auto box = [](Vector3 size, Vector3 euler = Vector3()) {
        return [size, euler](GameObject* o) {
            o->GetTransform()->SetRotation(Quaternion::Euler(euler));
            o->AddComponent<BoxCollider>()->SetSize(size);
        };
    };
    // The axis is 0 for x, 1 for y and 2 for z, and the height includes the round ends. A capsule
    // of radius 0.5 and height 2 reaches 1 from its centre, so two in line are apart at 2.05.
    auto capsule = [](float r, float h, int axis) {
        return [=](GameObject* o) {
            auto* c = o->AddComponent<CapsuleCollider>();
            c->SetRadius(r);
            c->SetHeight(h);
            c->SetDirection(axis);
        };
    };
    // The offsets lie just to either side of the touching distance. The sphere off the corner is
    // 0.4 beyond two faces, so it is 0.566 from the corner and misses with radius 0.5, although
    // the bounding boxes overlap. The capsule lying across the box touches below 0.5 + 0.25 =
    // 0.75, hence 0.7 and 0.8. The crossed capsules touch below 0.6.
    const Case cases[] = {
        {"spheres apart", sphere(0.5f), sphere(0.5f), Vector3(1.01f, 0, 0), false},
        {"spheres overlapping", sphere(0.5f), sphere(0.5f), Vector3(0.99f, 0, 0), true},
        {"sphere on a box face", box(Vector3(2, 2, 2)), sphere(0.5f), Vector3(0, 1.49f, 0), true},
        {"sphere off a box corner", box(Vector3(2, 2, 2)), sphere(0.5f), Vector3(1.4f, 1.4f, 0), false},
        {"sphere on a turned box's corner", box(Vector3(2, 2, 2), Vector3(0, 0, 45)), sphere(0.5f),
         Vector3(0, 1.85f, 0), true},
        {"boxes turned apart", box(Vector3(2, 2, 2), Vector3(0, 0, 45)), box(Vector3(1, 1, 1)), Vector3(1.95f, 0, 0),
         false},
        {"boxes turned touching", box(Vector3(2, 2, 2), Vector3(0, 0, 45)), box(Vector3(1, 1, 1)),
         Vector3(1.85f, 0, 0), true},
        {"capsule across a box", box(Vector3(1, 1, 1)), capsule(0.25f, 4, 0), Vector3(0, 0.7f, 0), true},
        {"capsule above a box", box(Vector3(1, 1, 1)), capsule(0.25f, 4, 0), Vector3(0, 0.8f, 0), false},
        {"capsules crossed", capsule(0.3f, 4, 0), capsule(0.3f, 4, 2), Vector3(0, 0.55f, 0), true},
        {"capsules end to end", capsule(0.5f, 2, 1), capsule(0.5f, 2, 1), Vector3(0, 2.05f, 0), false},
    };
    for (const Case& c : cases) {
        Journal journal;
        GameObject* a = GameObject::Create("a");
        a->AddComponent<ContactJournal>(journal, "a");
        // A pair without any body reports nothing, and a kinematic body against a solid static
        // collider reports nothing either. Hence a body on one side and a trigger on the other.
        a->AddComponent<Rigidbody>()->SetIsKinematic(true);
        c.shapeA(a);
        GameObject* b = GameObject::Create("b");
        b->GetTransform()->SetPosition(c.offset);
        c.shapeB(b);
        b->GetComponent<Collider>()->SetIsTrigger(true);
        Step();
        // Compares the whole journal: a touching pair gives exactly this one entry. The result is
        // then matched with the expected flag, so one line serves both kinds of row.
        EXPECT_EQ(journal == Journal{"a.OnTriggerEnter b"}, c.touch) << c.what;
        Object::DestroyImmediate(a);
        Object::DestroyImmediate(b);
        // Runs a frame with both objects gone, so no pair is carried over into the next case.
        Step();
    }
}

TEST(PhysicsContacts, EnterStayAndExitComeOncePerStepInTheDocumentedOrder)
{
    Journal journal;
    // Only the mover has a body. The wall and the zone each lie 0.9 away, within the reach of 0.5
    // + 0.5, but 1.8 from each other, so exactly two pairs touch.
    auto* mover = Body<SphereCollider>("mover", Vector3(), &journal);
    mover->GetGameObject()->AddComponent<Rigidbody>();
    Body<BoxCollider>("wall", Vector3(0.9f, 0, 0), &journal);
    auto* zone = Body<SphereCollider>("zone", Vector3(-0.9f, 0, 0), &journal);
    zone->SetIsTrigger(true);

    // Four steps in all: the first gives the enters, the second the stays, the third the exits
    // after the move, and the fourth must add nothing.
    Step();
    Step();
    // Setting the transform is enough to end the contacts; the next step compares the new position
    // with the pairs it knew.
    mover->GetTransform()->SetPosition(Vector3(5, 0, 0));
    Step();
    Step();
    EXPECT_EQ(journal, (Journal{
                           // pairs in the order their colliders were made, the first one's side first
                           "mover.OnCollisionEnter wall", "wall.OnCollisionEnter mover",
                           "mover.OnTriggerEnter zone", "zone.OnTriggerEnter mover",
                           "mover.OnCollisionStay wall", "wall.OnCollisionStay mover",
                           "mover.OnTriggerStay zone", "zone.OnTriggerStay mover",
                           "mover.OnCollisionExit wall", "wall.OnCollisionExit mover",
                           "mover.OnTriggerExit zone", "zone.OnTriggerExit mover",
                       }));
}

TEST(PhysicsContacts, WhoReportsDependsOnRigidBodiesTriggersAndLayers)
{
    struct Case {
        const char* what;
        // Receives the colliders of a and b, already placed 0.5 apart so that they overlap. What
        // differs between the rows is only what this function changes.
        std::function<void(Collider*, Collider*)> set;
        const char* expected; // a's first callback, or "" for none
    };
    // The rows give the rule: a solid pair needs a body that is not kinematic, a trigger pair is
    // content with a kinematic one, and two colliders without a body stay silent. Ignored layers
    // and a disabled collider silence a pair that would otherwise report.
    const Case cases[] = {
        {"two static colliders", [](Collider*, Collider*) {}, ""},
        {"moving body and static", [](Collider* a, Collider*) { a->GetGameObject()->AddComponent<Rigidbody>(); },
         "a.OnCollisionEnter b"},
        {"kinematic and static", [](Collider* a, Collider*) {
             a->GetGameObject()->AddComponent<Rigidbody>()->SetIsKinematic(true);
         }, ""},
        {"kinematic and static trigger", [](Collider* a, Collider* b) {
             a->GetGameObject()->AddComponent<Rigidbody>()->SetIsKinematic(true);
             b->SetIsTrigger(true);
         }, "a.OnTriggerEnter b"},
        {"static trigger and static", [](Collider*, Collider* b) { b->SetIsTrigger(true); }, ""},
        {"ignored layers", [](Collider* a, Collider* b) {
             a->GetGameObject()->AddComponent<Rigidbody>();
             a->GetGameObject()->SetLayer(8);
             b->GetGameObject()->SetLayer(9);
             // The layers are named in the opposite order to a and b, because the setting holds
             // for the pair in either order.
             Physics::IgnoreLayerCollision(9, 8);
         }, ""},
        {"disabled collider", [](Collider* a, Collider* b) {
             a->GetGameObject()->AddComponent<Rigidbody>();
             b->SetEnabled(false);
         }, ""},
    };
    for (const Case& c : cases) {
        Journal journal;
        auto* a = Body<SphereCollider>("a", Vector3(), &journal);
        auto* b = Body<SphereCollider>("b", Vector3(0.5f, 0, 0), &journal);
        c.set(a, b);
        Step();
        // Only the first callback is compared; a is made first, so its side is journalled first.
        const std::string first = journal.empty() ? "" : journal.front();
        EXPECT_EQ(first, c.expected) << c.what;
        Object::DestroyImmediate(a->GetGameObject());
        Object::DestroyImmediate(b->GetGameObject());
        // The layer matrix is global, so the setting is undone after each row, whether or not that
        // row made it. The check after the loop reads it with the layers swapped.
        Physics::IgnoreLayerCollision(9, 8, false);
        Step();
    }
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
}

TEST(PhysicsContacts, ACollisionTellsTheOtherSideAndOneContactFacingThisSide)
{
    Journal journal;
    GameObject* body = GameObject::Create("body");
    body->AddComponent<Rigidbody>();
    auto* bodyJournal = body->AddComponent<ContactJournal>(journal, "body");
    // The collider sits on a child while the body sits on the parent, so the limb acts as a part
    // of that body.
    GameObject* limb = GameObject::Create("limb", body->GetTransform());
    limb->AddComponent<ContactJournal>(journal, "limb");
    limb->AddComponent<SphereCollider>();
    GameObject* floor = GameObject::Create("floor");
    // Sphere and box each reach 0.5 towards the other, so at 0.9 they overlap by 0.1.
    floor->GetTransform()->SetPosition(Vector3(0, -0.9f, 0));
    floor->AddComponent<BoxCollider>();
    Step();
    // The collider's object hears it, and so does its body's object.
    EXPECT_EQ(enginetest::Filter(journal, "limb.OnCollisionEnter"), (Journal{"limb.OnCollisionEnter floor"}));
    EXPECT_EQ(enginetest::Filter(journal, "body.OnCollisionEnter"), (Journal{"body.OnCollisionEnter floor"}));
    ASSERT_EQ(bodyJournal->collisions.size(), 1u);
    // Seen from the body's side, so the collider, transform and body it names are those of the
    // floor.
    const Collision& collision = bodyJournal->collisions.front();
    EXPECT_EQ(collision.GetCollider(), floor->GetComponent<Collider>());
    // The floor has a collider only, hence no body.
    EXPECT_EQ(collision.GetRigidbody(), nullptr);
    EXPECT_EQ(collision.GetTransform(), floor->GetTransform());
    ASSERT_EQ(collision.GetContactCount(), 1);
    EXPECT_NEAR(collision.GetContact(0).normal.y, 1.0f, 1e-4f); // from the floor up towards the sphere
    // Names the limb's collider even though this copy was heard on the parent, so a compound body
    // can tell which part was hit.
    EXPECT_EQ(collision.GetContact(0).thisCollider.Get(), limb->GetComponent<Collider>());
    EXPECT_EQ(collision.GetContact(0).otherCollider.Get(), floor->GetComponent<Collider>());

    // Compound parts of one body never collide with each other.
    GameObject* arm = GameObject::Create("arm", body->GetTransform());
    // The arm lies exactly on the limb, so the two would collide if they did not share a body.
    arm->AddComponent<SphereCollider>();
    // The limb's contact with the floor is past its enter by now, so any enter it journals after
    // this could only come from the arm.
    journal.clear();
    Step();
    EXPECT_TRUE(enginetest::Filter(journal, "limb.OnCollisionEnter").empty());
}

TEST(PhysicsContacts, DisablingEndsAContactWithAnExitButDestroyingEndsItSilently)
{
    Journal journal;
    auto* a = Body<SphereCollider>("a", Vector3(), &journal);
    a->GetGameObject()->AddComponent<Rigidbody>();
    auto* b = Body<SphereCollider>("b", Vector3(0.5f, 0, 0), &journal);
    auto* c = Body<SphereCollider>("c", Vector3(-0.5f, 0, 0), &journal);
    Step();
    // Drops the enter callbacks, so that the journal holds just the way the two contacts end.
    journal.clear();
    b->GetGameObject()->SetActive(false); // its behaviours are off too: only a hears the end
    Object::Destroy(c->GetGameObject());
    Step();
    // One entry for two ended contacts: the disabled b gives a its exit, while the destroyed c
    // leaves no trace.
    EXPECT_EQ(journal, (Journal{"a.OnCollisionExit b"}));
}

TEST(PhysicsContacts, ContactCallbacksComeAfterStartAndBeforeUpdateAndFailuresAreLogged)
{
    LogCapture log;
    Journal journal;
    // Made without a journal, so the recorder and the two contact journals can be added by hand in
    // a chosen order.
    auto* a = Body<SphereCollider>("a", Vector3());
    a->GetGameObject()->AddComponent<Rigidbody>();
    a->GetGameObject()->AddComponent<enginetest::Recorder>(journal, "r");
    // The hook throws after its journal line is written, so "a.OnCollisionEnter b" still appears
    // below.
    a->GetGameObject()->AddComponent<ContactJournal>(journal, "a")->onCollisionEnter = [](const Collision&) {
        throw std::runtime_error("contact failed");
    };
    // Sits on the same object, after the failing component, and must still hear the contact.
    a->GetGameObject()->AddComponent<ContactJournal>(journal, "second");
    Body<SphereCollider>("b", Vector3(0.5f, 0, 0));
    Step();
    EXPECT_EQ(enginetest::Filter(journal, "r.Start").size(), 1u);
    // The full order of one frame: Start comes before the contacts, the contacts before Update,
    // and the exception stops neither the second listener nor the frame's updates.
    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable", "r.Start", "a.OnCollisionEnter b",
                                "second.OnCollisionEnter b", "r.Update", "r.LateUpdate"}));
    EXPECT_EQ(log.Count(LogType::Exception, "contact failed"), 1);
}

TEST(PhysicsQueries, RaysHitTheNearestSurfaceWithItsNormal)
{
    struct Case {
        const char* what;
        std::function<void(GameObject*)> shape;
        float distance;
        Vector3 normal;
    };
    // With the centre at x = 5, each distance is 5 minus the shape's reach along the ray. The
    // scaled box reaches 3 x 0.5 = 1.5, giving 3.5. The capsule reaches its radius of 0.5 when it
    // stands across the ray, giving 4.5, and half its height, 1.5, when it lies along it, giving
    // 3.5.
    const Case cases[] = {
        {"sphere", [](GameObject* o) { o->AddComponent<SphereCollider>()->SetRadius(1.0f); }, 4.0f, Vector3(-1, 0, 0)},
        {"box", [](GameObject* o) { o->AddComponent<BoxCollider>()->SetSize(Vector3(2, 4, 4)); }, 4.0f,
         Vector3(-1, 0, 0)},
        {"scaled box", [](GameObject* o) {
             o->GetTransform()->SetLocalScale(Vector3(3, 1, 1));
             o->AddComponent<BoxCollider>();
         }, 3.5f, Vector3(-1, 0, 0)},
        {"capsule across", [](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3.0f);
         }, 4.5f, Vector3(-1, 0, 0)},
        {"capsule along", [](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3.0f);
             c->SetDirection(0);
         }, 3.5f, Vector3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        GameObject* target = GameObject::Create("target");
        target->GetTransform()->SetPosition(Vector3(5, 0, 0));
        c.shape(target);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray(Vector3(), Vector3(1, 0, 0)), hit)) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
        // The ray starts at the origin and runs along x, so the point's x equals the distance.
        EXPECT_NEAR(hit.point.x, c.distance, 1e-3f) << c.what;
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f) << c.what;
        EXPECT_EQ(hit.GetCollider(), target->GetComponent<Collider>()) << c.what;
        // A limit 0.01 short of the surface must miss, which shows that the length is honoured.
        EXPECT_FALSE(Physics::Raycast(Vector3(), Vector3(1, 0, 0), hit, c.distance - 0.01f)) << c.what;
        EXPECT_FALSE(Physics::Raycast(Vector3(), Vector3(-1, 0, 0), hit)) << c.what;
        // At y = 3 the ray passes above each shape; the tallest, the box of height 4, reaches only
        // 2.
        EXPECT_FALSE(Physics::Raycast(Vector3(0, 3, 0), Vector3(1, 0, 0), hit)) << c.what;
        // Removed at once, so the next row's ray cannot hit it.
        Object::DestroyImmediate(target);
    }
}

TEST(PhysicsQueries, MasksTriggersAndTheArrayDecideWhatACastReturns)
{
    // Made from far to near: s0 stands at x = 40 and s19 at x = 2. Nearest first is thus the
    // reverse of creation order, and the two cannot be confused.
    std::vector<SphereCollider*> row;
    for (int i = 0; i < 20; ++i)
        row.push_back(Body<SphereCollider>("s" + std::to_string(i), Vector3(2.0f * (20 - i), 0, 0)));
    std::array<RaycastHit, 16> hits;
    const Ray ray(Vector3(), Vector3(1, 0, 0));
    // The ray crosses 20 spheres but the array holds 16, so the result is capped at its size. The
    // nearest ones are kept, s19 to s4.
    ASSERT_EQ(Physics::RaycastNonAlloc(ray, hits), 16);
    EXPECT_EQ(hits[0].GetCollider(), row[19]); // nearest first
    EXPECT_EQ(hits[15].GetCollider(), row[4]);
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);

    row[19]->GetGameObject()->SetLayer(2); // "Ignore Raycast": left out by the default mask
    // From here on s19 is hidden by its layer and s18 can be hidden as a trigger, so the sphere
    // that is hit tells which filter applied: 19 for neither, 18 for the layer alone, 17 for both.
    row[18]->SetIsTrigger(true);
    RaycastHit hit;
    struct Case {
        const char* what;
        int mask;
        QueryTriggerInteraction triggers;
        bool globalHitsTriggers;
        SphereCollider* expected;
    };
    // An explicit Ignore or Collide overrules the global setting, which counts only under
    // UseGlobal.
    const Case cases[] = {
        {"default", Physics::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::UseGlobal, true, row[18]},
        {"all layers", Physics::ALL_LAYERS, QueryTriggerInteraction::UseGlobal, true, row[19]},
        {"triggers ignored", Physics::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Ignore, true, row[17]},
        {"global setting off", Physics::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::UseGlobal, false, row[17]},
        {"triggers asked for", Physics::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Collide, false, row[18]},
        {"only layer 2", 1 << 2, QueryTriggerInteraction::UseGlobal, true, row[19]},
    };
    for (const Case& c : cases) {
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::INFINITE_DISTANCE, c.mask, c.triggers)) << c.what;
        EXPECT_EQ(hit.GetCollider(), c.expected) << c.what;
    }
    // Global state, put back for the queries below and for later tests.
    Physics::SetQueriesHitTriggers(true);
    // No sphere is on layer 3, so the mask leaves nothing to hit.
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, hits, 100.0f, 1 << 3), 0);
    // A ray without a direction hits nothing and gives a count of 0.
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray(Vector3(), Vector3()), hits), 0);
    // A disabled collider and an inactive object are both passed over. With s19 masked out and the
    // trigger s18 ignored, the first one left is s15.
    row[17]->SetEnabled(false);
    row[16]->GetGameObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100.0f, Physics::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.GetCollider(), row[15]);
}

TEST(PhysicsQueries, ACapsuleCastFindsWhatItsSweptShapeTouchesFirst)
{
    auto* wall = Body<BoxCollider>("wall", Vector3(6, 0, 0));
    wall->SetSize(Vector3(2, 10, 10)); // its face at x = 5
    auto* post = Body<SphereCollider>("post", Vector3(3, 2.2f, 0)); // above the capsule's top sphere, just clear
    // The two points of the cast are the centres of the end spheres. The top one passes 1.2 below
    // the post's centre, and the radii add up to 0.5 + 0.5 = 1, so the capsule clears the post.
    post->SetRadius(0.5f);
    std::array<RaycastHit, 16> hits;
    const Vector3 bottom(0, 0, 0);
    const Vector3 top(0, 1.0f, 0);
    // The distance is what the shape travels, not how far the surface is: the wall's face at 5
    // less the radius of 0.5 gives 4.5, while the hit point itself lies at x = 5.
    const int count = Physics::CapsuleCastNonAlloc(bottom, top, 0.5f, Vector3(1, 0, 0), hits, 20.0f);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(hits[0].GetCollider(), wall);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 5.0f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);

    // The radii now add up to 1.25, more than the 1.2 between the centres' heights. They meet when
    // the centres are 0.35 apart in x, after about 2.65 of travel, well before the wall.
    post->SetRadius(0.75f); // now the swept top sphere grazes it first
    RaycastHit hit;
    ASSERT_TRUE(Physics::CapsuleCast(bottom, top, 0.5f, Vector3(1, 0, 0), hit, 20.0f));
    EXPECT_EQ(hit.GetCollider(), post);
    EXPECT_LT(hit.distance, 3.0f);

    // A capsule that starts inside a collider hits it at once, facing back along the cast.
    ASSERT_TRUE(Physics::CapsuleCast(Vector3(6, 0, 0), Vector3(6, 1, 0), 0.5f, Vector3(1, 0, 0), hit, 20.0f));
    EXPECT_EQ(hit.GetCollider(), wall);
    // There is no travel and no surface being entered, so the distance is exactly 0 and the normal
    // is the reversed cast direction.
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
}

TEST(Physics2DQueries, APointOverlapFindsTheFirstMadeLiveColliderAtThePoint)
{
    GameObject* first = GameObject::Create("box");
    // The two objects lie at different depths, z = 5 and z = -3; the 2D queries look at x and y
    // only.
    first->GetTransform()->SetPosition(Vector3(10, 0, 5));
    first->GetTransform()->SetRotation(Quaternion::Euler(0, 0, 45));
    auto* box = first->AddComponent<BoxCollider2D>();
    box->SetSize(Vector2(2, 2));
    GameObject* second = GameObject::Create("circle");
    second->GetTransform()->SetPosition(Vector3(10, 0, -3));
    // Scaled unevenly, yet the shape stays a circle: the larger factor sets its radius.
    second->GetTransform()->SetLocalScale(Vector3(2, 1, 1));
    auto* circle = second->AddComponent<CircleCollider2D>(); // radius 0.5, scaled to 1
    circle->SetIsTrigger(true);

    // Both shapes cover this point, and the box wins because it was made first.
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(10, 0)), box);
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(10, 1.3f)), box);     // a turned box reaches up to its corner
    // Relative to the centre this is (0.95, 0.9), inside the box if it were not turned. Turned by
    // 45 degrees, the box ends where the two offsets add up to 1.414, and here they make 1.85. The
    // circle, with radius 1, does not reach it either.
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(10.95f, 0.9f)), nullptr); // but not into the unturned corner
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(10.9f, 0)), box);
    std::array<Collider2D*, 4> found{};
    // Counts triggers too and fills the array in the order the colliders were made, so the circle
    // comes second.
    EXPECT_EQ(Physics2D::OverlapPointNonAlloc(Vector2(10.2f, 0.2f), found), 2);
    EXPECT_EQ(found[1], circle);
    // With the box disabled, the same point falls to the circle behind it.
    box->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(10, 0)), circle);
    // The default mask leaves this layer out, so the circle is found only when the call asks for
    // every layer.
    second->SetLayer(2);
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(10, 0)), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(10, 0), Physics::ALL_LAYERS), circle);
}
