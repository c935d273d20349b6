// The UI and render stand-ins: images, rect transforms, particle systems over a hierarchy, trails.
#include "engine/built_in/built_in_types.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/documents/type_registry.h"
#include "engine/ui/image.h"
#include "engine/rect_transform.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::ParticleSystem;

// Emission and live particles are tracked apart here: a system can have stopped emitting and still
// count as alive. Counts are set by hand because no frame is stepped that could spawn any.
TEST(ParticleSystemTest, PlayStopAndClearReachTheDescendantsWhenAsked)
{
    GameObject* root = GameObject::Create("fx");
    GameObject* child = GameObject::Create("spark", root->GetTransform());
    child->SetActive(false);
    auto* outer = root->AddComponent<ParticleSystem>();
    auto* inner = child->AddComponent<ParticleSystem>();

    outer->Play();
    EXPECT_TRUE(outer->IsPlaying());
    EXPECT_TRUE(inner->IsEmitting()); // inactive descendants too
    outer->SetParticleCount(3);
    inner->SetParticleCount(2);

    // With false the stop stays on this one system, so the child keeps playing. The three
    // particles set above keep the outer system alive, and it counts as stopped only once it
    // neither emits nor holds particles.
    outer->Stop(false);
    EXPECT_FALSE(outer->IsPlaying());
    EXPECT_TRUE(inner->IsPlaying());
    EXPECT_TRUE(outer->IsAlive(false)); // live particles remain after a plain stop
    EXPECT_FALSE(outer->IsStopped());

    // True carries the stop down to the child, and the clearing behaviour drops the 3 and 2
    // particles at once, with no frame needed for them to die out.
    outer->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(outer->GetParticleCount(), 0);
    EXPECT_EQ(inner->GetParticleCount(), 0);
    EXPECT_FALSE(outer->IsAlive());
    EXPECT_TRUE(outer->IsStopped());

    // A negative count is clamped to 0 rather than stored.
    inner->SetParticleCount(-4);
    EXPECT_EQ(inner->GetParticleCount(), 0);
    // The outer system holds nothing itself now, so the child's single particle is what makes it
    // alive. Clear without an argument has to reach the child too, or the last check would still
    // find that particle.
    inner->SetParticleCount(1);
    EXPECT_TRUE(outer->IsAlive(true));
    outer->Clear();
    EXPECT_FALSE(outer->IsAlive(true));
}

TEST(RenderStandInTest, TrailsAndRenderersKeepTheirSettings)
{
    GameObject* object = GameObject::Create("trail");
    auto* trail = object->AddComponent<engine::TrailRenderer>();
    // A new trail emits until told otherwise.
    EXPECT_TRUE(trail->IsEmitting());
    trail->SetEmitting(false);
    trail->SetTime(0.25f);
    // Clearing must leave the emitting flag and the time alone; it shows only in the clear count.
    // The exact float comparison holds because 0.25 has an exact binary form.
    trail->Clear();
    EXPECT_FALSE(trail->IsEmitting());
    EXPECT_EQ(trail->GetTime(), 0.25f);
    EXPECT_EQ(trail->GetClearCount(), 1);

    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsEnabled());
    EXPECT_EQ(renderer->GetSprite(), nullptr);
}

TEST(RenderStandInTest, ARenderersOwnMaterialIsACopyThatLeavesTheSharedOneAlone)
{
    engine::Material shared("Standard");
    shared.SetFloat("_Glossiness", 0.5f);
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    auto* one = first->AddComponent<engine::SpriteRenderer>();
    auto* other = second->AddComponent<engine::SpriteRenderer>();
    one->SetSharedMaterial(&shared);
    other->SetSharedMaterial(&shared);

    // The first GetMaterial call gives the renderer its own copy and puts it in place of the
    // shared material. Later calls return that same copy, and GetSharedMaterial returns it as
    // well, so code that wants the common material must ask before this call.
    engine::Material* own = one->GetMaterial();
    own->SetFloat("_Glossiness", 1.0f);

    EXPECT_NE(own, &shared);
    EXPECT_EQ(one->GetMaterial(), own);
    EXPECT_EQ(one->GetSharedMaterial(), own);
    // The write of 1.0 went to the copy: the original still reads 0.5, and the second renderer
    // still points to it.
    EXPECT_EQ(shared.GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(other->GetSharedMaterial(), &shared);
    EXPECT_EQ(own->GetShaderName(), "Standard");
    // A renderer that was never given a material still hands one out, so callers get no null here.
    auto* bare = GameObject::Create("bare")->AddComponent<engine::TrailRenderer>();
    EXPECT_NE(bare->GetMaterial(), nullptr);
}

TEST(UiStandInTest, AnImageKeepsItsSpriteColourAndEnabledFlagAndItsSpriteHandleIsWeak)
{
    GameObject* object = engine::RectTransform::CreateGameObject("icon");
    auto* image = object->AddComponent<engine::Image>();
    EXPECT_TRUE(image->IsEnabled());
    EXPECT_EQ(image->GetColor(), engine::Color::White());
    // The object itself stays active; the component's own flag is enough to make the combined
    // check false.
    image->SetEnabled(false);
    EXPECT_FALSE(image->IsActiveAndEnabled());
    EXPECT_EQ(image->GetFillAmount(), 1.0f);
    // The fill amount is clamped to the range 0 to 1. Since it starts at 1, the case of -0.5 is
    // the telling one: had the value been ignored instead of clamped, the amount would still be 1.
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->GetFillAmount(), 1.0f);
    image->SetFillAmount(-0.5f);
    EXPECT_EQ(image->GetFillAmount(), 0.0f);

    engine::Texture2D texture(8, 8);
    std::unique_ptr<engine::Sprite> sprite =
        engine::Sprite::Create(&texture, engine::Rect(0, 0, 4, 4), engine::Vector2(0.5f, 0.5f));
    ASSERT_NE(sprite, nullptr);
    image->SetSprite(sprite.get());
    EXPECT_EQ(image->GetSprite(), sprite.get());
    // The unique_ptr still holds its pointer after this call, so the null below comes from the
    // image's handle noticing the destruction, not from the pointer being reset.
    engine::Object::Destroy(sprite.get());
    EXPECT_EQ(image->GetSprite(), nullptr);
}

TEST(UiStandInTest, RectTransformsMeasureWithinTheirParent)
{
    GameObject* canvas = engine::RectTransform::CreateGameObject("canvas");
    auto* parent = dynamic_cast<engine::RectTransform*>(canvas->GetTransform());
    ASSERT_NE(parent, nullptr);
    // The canvas has no parent to stretch against, so its size delta is its whole size.
    parent->SetSizeDelta(engine::Vector2(400, 200));

    GameObject* panel = engine::RectTransform::CreateGameObject("panel", canvas->GetTransform());
    auto* rect = dynamic_cast<engine::RectTransform*>(panel->GetTransform());
    rect->SetAnchorMin(engine::Vector2(0, 0));
    rect->SetAnchorMax(engine::Vector2(1, 1));
    // With anchors at the parent's opposite corners the size delta is added to the parent's size:
    // 400 - 20 = 380 and 200 - 10 = 190. The rectangle is measured from the centred pivot, hence
    // -190 and -95.
    rect->SetSizeDelta(engine::Vector2(-20, -10));
    EXPECT_EQ(rect->GetRect(), engine::Rect(-190, -95, 380, 190));

    // The argument is the final width, not a delta. As the anchors still span 400, the stored
    // delta has to become -300.
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 100);
    EXPECT_EQ(rect->GetRect().width, 100);

    // Anchored at the parent's lower-left corner: the local position is seen from there.
    rect->SetAnchorMin(engine::Vector2(0, 0));
    rect->SetAnchorMax(engine::Vector2(0, 0));
    // Local positions count from the parent's centre, whose lower-left corner is at (-200, -100).
    // Adding (10, 20) gives (-190, -80).
    rect->SetAnchoredPosition(engine::Vector2(10, 20));
    EXPECT_EQ(rect->GetLocalPosition(), engine::Vector3(-190, -80, 0));
    EXPECT_EQ(rect->GetAnchoredPosition(), engine::Vector2(10, 20));
}

TEST(SpriteTest, ASpriteMustLieInsideItsTexture)
{
    engine::Texture2D texture(4, 4);
    // Only the width is too large: 2 + 3 = 5 exceeds 4, while 2 + 1 = 3 fits the height. One side
    // outside is enough for a null result; a rectangle that ends exactly on the edge, as in the
    // last case, is accepted.
    EXPECT_EQ(engine::Sprite::Create(&texture, engine::Rect(2, 2, 3, 1), engine::Vector2()), nullptr);
    EXPECT_EQ(engine::Sprite::Create(nullptr, engine::Rect(0, 0, 1, 1), engine::Vector2()), nullptr);
    EXPECT_NE(engine::Sprite::Create(&texture, engine::Rect(0, 0, 4, 4), engine::Vector2()), nullptr);
}

TEST(TypeRegistryTest, EngineComponentsAreRegisteredAndNamesAndClassesStayUnique)
{
    // The lookups below depend on this call having filled the registry.
    engine::RegisterBuiltInTypes();
    EXPECT_NE(engine::ComponentTypes::Find("Image"), nullptr);
    EXPECT_EQ(engine::ComponentTypes::Find<engine::ParticleSystem>()->Name(), "ParticleSystem");
    EXPECT_TRUE(engine::ComponentTypes::Find("SpriteRenderer")->HasEnabled());
    EXPECT_FALSE(engine::ComponentTypes::Find("ParticleSystem")->HasEnabled());
    // Repeating the same pair of class and name is harmless. A second name for a known class
    // throws, and so does a known name for a second class.
    EXPECT_NO_THROW(engine::ComponentTypes::Register<engine::Image>("Image"));
    EXPECT_THROW(engine::ComponentTypes::Register<engine::Image>("Picture"), std::logic_error);
    EXPECT_THROW(engine::ComponentTypes::Register<engine::TrailRenderer>("Image"), std::logic_error);
}

} // namespace
