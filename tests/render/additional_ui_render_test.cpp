// The extra UI pass: the renderers of chosen layers and pass tags drawn again after post-processing, with optional
// depth and stencil overrides and a depth clear that takes effect after the pass.
#include "tests/render/render_test_support.h"

#include "render/additional_ui_render.h"

#include "engine/assets/material.h"
#include "engine/pipeline/shader_passes.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>

namespace {

using Corvane::Render::AdditionalUIRender;
using engine::RenderCommandKind;

// A test sets up renderers on layers, adds features to the inherited renderer data, steps a frame
// and reads back the commands recorded for the camera. A feature's pass tag is also the name of
// the command buffer its pass records into, and that is how the tests tell the draws of several
// features in one frame apart.
class AdditionalUIRenderTest : public CorvaneTest::PipelineTest {
protected:
    AdditionalUIRenderTest()
    {
        // The shader gets one pass tag that is not among the default ones, so a material of this
        // shader is drawn just by a feature that asks for "UIOverlay". The material members are
        // already constructed when this body runs.
        engine::ShaderPasses::Register("UI/Overlay", {"UIOverlay"});
        lit.SetName("Lit");
        camera = MakeCamera("Main");
    }

    engine::MeshRenderer* AddRenderer(const char* name, int layer, engine::Material* material)
    {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->SetLayer(layer);
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(material);
        return renderer;
    }

    // The layer mask is set before the callback runs, so a test may replace it along with any
    // other setting. Every feature gets the same name "Overlay"; a test that adds several must
    // give them different pass tags to find their commands.
    AdditionalUIRender* AddFeature(const std::function<void(AdditionalUIRender::AdditionalRenderSettings&)>& set)
    {
        auto* feature = rendererData.AddFeature<AdditionalUIRender>("Overlay");
        // The mask holds one bit per layer: 1 << 5 is 32 and selects layer 5 alone, so a renderer
        // on layer 0 stays out.
        feature->settings.filterSettings.LayerMask = 1 << 5;
        set(feature->settings);
        return feature;
    }

    // The DrawRenderers command of the extra pass.
    engine::RenderCommand UiDraw(const std::string& tag = "AdditionalUIRender") const
    {
        // Returns a copy of the first match, so the result stays usable after later frames replace
        // the record.
        for (const engine::RenderCommand& command : Commands(camera, RenderCommandKind::DrawRenderers)) {
            if (command.buffer == tag)
                return command;
        }
        // GoogleTest's ASSERT macros need a function returning void, so a missing draw is raised
        // as an exception, which fails the calling test.
        throw std::runtime_error("no draw of the extra pass");
    }

    engine::Material lit{"Standard/Lit"};
    engine::Material overlay{"UI/Overlay"};
    engine::Camera* camera;
};

TEST_F(AdditionalUIRenderTest, TheDefaultTagsDrawTheOrdinaryPassesAndACustomTagOnlyItsOwnShaders)
{
    engine::MeshRenderer* hud = AddRenderer("Hud", 5, &lit);
    engine::MeshRenderer* badge = AddRenderer("Badge", 5, &overlay);
    engine::MeshRenderer* world = AddRenderer("World", 0, &lit);
    AddFeature([](auto&) {});
    Step();
    const engine::RenderCommand draw = UiDraw();
    EXPECT_EQ(draw.passTags, (std::vector<std::string>{"ForwardLit", "LegacyForward", "DefaultUnlit"}));
    // All three renderers fail or pass on two filters: the world object is on layer 0, outside the
    // mask, and the badge is on layer 5 but has none of the three tags. The HUD alone passes both.
    EXPECT_EQ(draw.renderers, std::vector<std::int64_t>{hud->GetInstanceID()});
    EXPECT_EQ(draw.stateBlock.mask, engine::RENDER_STATE_NOTHING); // shaders keep their own states
    EXPECT_EQ(draw.layerMask, 1 << 5);

    // This feature is added beside the first one, which keeps drawing. Its PassNames replace the
    // default tags rather than adding to them.
    auto* custom = AddFeature([](auto& settings) {
        settings.passTag = "Badges";
        settings.filterSettings.PassNames = {"UIOverlay"};
    });
    (void)custom;
    // A frame has already been drawn from this renderer data, so it is marked as changed before
    // the added feature is expected to run.
    rendererData.SetDirty();
    Step();
    // The HUD is on the right layer too, but its Lit shader has no "UIOverlay" pass, which leaves
    // the badge.
    EXPECT_EQ(UiDraw("Badges").renderers, std::vector<std::int64_t>{badge->GetInstanceID()});
    EXPECT_EQ(UiDraw("Badges").passTags, std::vector<std::string>{"UIOverlay"});
    (void)world;
}

// The pass event is the setting plus two: 598 gives 600 and 500 gives 502, while the untouched
// default ends at 602. The default feature is added first and still has to run after the one at
// 600, so the order follows the events and not the order of adding.
TEST_F(AdditionalUIRenderTest, ThePassRunsTwoAfterItsEventAfterThePassesPlacedThere)
{
    AddFeature([](auto&) {});
    AddFeature([](auto& settings) {
        settings.passTag = "AtSixHundred";
        settings.Event = 598;
    });
    AddFeature([](auto& settings) {
        settings.passTag = "AtFiveHundredTwo";
        settings.Event = 500;
    });
    Step();
    std::vector<std::pair<std::string, int>> passes;
    for (const engine::PassRecord& pass : FrameOf(camera).passes)
        passes.emplace_back(pass.name, pass.renderPassEvent);
    // Turns a pass name into its position in the recorded run order, so that two passes can be
    // compared by index.
    const auto at = [&](const std::string& name) {
        return std::find_if(passes.begin(), passes.end(), [&](const auto& p) { return p.first == name; }) - passes.begin();
    };
    EXPECT_EQ(passes[static_cast<std::size_t>(at("AdditionalUIRender"))].second, 602);
    EXPECT_EQ(passes[static_cast<std::size_t>(at("AtFiveHundredTwo"))].second, 502);
    EXPECT_LT(at("AtSixHundred"), at("AdditionalUIRender"));
    // An event of 500 lands at 502, which is late enough to follow the pipeline's own transparent
    // pass.
    EXPECT_LT(at("DrawTransparentObjects"), at("AtFiveHundredTwo"));
}

TEST_F(AdditionalUIRenderTest, OnlyTheDepthBitClearsAndTheClearComesAfterTheDraw)
{
    AddRenderer("Hud", 5, &lit);
    struct Case {
        const char* name;
        int clearFlag;
        bool clears;
    };
    // Features pile up over the cases: by the last one the renderer holds four of them, all
    // drawing in the same frame. The tag built from the case name, such as "Clear depth", keeps
    // the searches below on the feature of the current case.
    for (const Case& c : {Case{"none", engine::CLEAR_NONE, false}, Case{"colour", engine::CLEAR_COLOR, false},
                          Case{"depth", engine::CLEAR_DEPTH, true},
                          Case{"all", engine::CLEAR_COLOR | engine::CLEAR_DEPTH | engine::CLEAR_STENCIL, true}}) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::string("Clear ") + c.name;
        AddFeature([&](auto& settings) {
            settings.passTag = tag;
            settings.clearFlag = c.clearFlag;
        });
        rendererData.SetDirty();
        Step();
        const auto& commands = FrameOf(camera).commands;
        const auto draw = std::find_if(commands.begin(), commands.end(), [&](const auto& command) {
            return command.kind == RenderCommandKind::DrawRenderers && command.buffer == tag;
        });
        ASSERT_NE(draw, commands.end());
        // The search runs over the whole frame, so a clear recorded before the draw would be found
        // too and then fail the order check. With no clear it yields the end iterator, the
        // expected outcome for "none" and "colour".
        const auto clear = std::find_if(commands.begin(), commands.end(), [&](const auto& command) {
            return command.kind == RenderCommandKind::ClearRenderTarget && command.buffer == tag;
        });
        EXPECT_EQ(clear != commands.end(), c.clears);
        if (clear != commands.end()) {
            // The draw still has to test against the depth that is there, so the clear must have
            // the higher index in the command list.
            EXPECT_GT(clear - commands.begin(), draw - commands.begin());
            EXPECT_TRUE(clear->clearDepth);
            // This matters for the "all" case: its flag holds the colour bit as well, and the
            // recorded clear must still leave the colour alone.
            EXPECT_FALSE(clear->clearColor);
        }
    }
}

TEST_F(AdditionalUIRenderTest, DepthAndStencilOverridesGoIntoTheStateBlock)
{
    AddRenderer("Hud", 5, &lit);
    // Depth and stencil each have their own switch. With both on, the mask must carry both bits;
    // the first test leaves both at their defaults and expects RENDER_STATE_NOTHING.
    AddFeature([](auto& settings) {
        settings.overrideDepthState = true;
        settings.enableWrite = false;
        settings.depthCompareFunction = engine::CompareFunction::Always;
        settings.stencilSettings.overrideStencilState = true;
        settings.stencilSettings.stencilReference = 3;
        settings.stencilSettings.stencilCompareFunction = engine::CompareFunction::Equal;
        settings.stencilSettings.passOperation = engine::StencilOp::Replace;
        settings.stencilSettings.failOperation = engine::StencilOp::Zero;
        settings.stencilSettings.zFailOperation = engine::StencilOp::Invert;
    });
    Step();
    const engine::RenderStateBlock block = UiDraw().stateBlock;
    EXPECT_EQ(block.mask, engine::RENDER_STATE_DEPTH | engine::RENDER_STATE_STENCIL);
    EXPECT_EQ(block.depthState, (engine::DepthState{false, engine::CompareFunction::Always}));
    EXPECT_EQ(block.stencilReference, 3);
    EXPECT_TRUE(block.stencilState.enabled);
    // No read mask is set above; 255 lets all eight stencil bits take part in the comparison.
    EXPECT_EQ(block.stencilState.readMask, 255);
    // The settings hold one compare function and one operation of each kind, while the state block
    // has a front and a back. The compare function is checked on both faces, the operations on one
    // face each.
    EXPECT_EQ(block.stencilState.compareFunctionFront, engine::CompareFunction::Equal);
    EXPECT_EQ(block.stencilState.compareFunctionBack, engine::CompareFunction::Equal);
    EXPECT_EQ(block.stencilState.passOperationBack, engine::StencilOp::Replace);
    EXPECT_EQ(block.stencilState.failOperationFront, engine::StencilOp::Zero);
    EXPECT_EQ(block.stencilState.zFailOperationBack, engine::StencilOp::Invert);
}

TEST_F(AdditionalUIRenderTest, TheFeatureComesFromTheRenderersSettingsDocument)
{
    engine::RendererData loaded;
    // The "type" string selects the feature class to create and "settings" fills its fields.
    // LayerMask 32 is 1 << 5, written as the number the document stores.
    const nlohmann::json document = nlohmann::json::parse(R"({"features": [
        {"type": "AdditionalUIRender", "name": "Overlay", "settings": {"passTag": "FromDocument", "Event": 500,
         "filterSettings": {"LayerMask": 32, "PassNames": ["UIOverlay"]}, "clearFlag": 2}}]})");
    // The document refers to no other object, so the lookups can answer null and AddLocal can drop
    // what it is given. Key returns a reference, which is why the string is a member and not a
    // temporary.
    struct Context final : engine::DocumentContext {
        const std::string& Key() const override { return key; }
        engine::Object* FindLocal(std::int64_t) const override { return nullptr; }
        engine::Object* LoadDependencyByGuid(const std::string&, const engine::AssetType&) override { return nullptr; }
        engine::Object* LoadDependencyByKey(const std::string&, const engine::AssetType&) override { return nullptr; }
        void AddLocal(std::int64_t, engine::Object*) override {}
        std::string key = "Renderer.asset";
    } context;
    engine::FieldsOf<engine::RendererData>().Read(loaded, document, context);
    ASSERT_EQ(loaded.GetFeatures().size(), 1u);
    // The cast gives null if the type name had produced another class, so the assertion below
    // covers both the name and the type.
    auto* feature = dynamic_cast<AdditionalUIRender*>(loaded.FindFeature("Overlay"));
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->settings.passTag, "FromDocument");
    EXPECT_EQ(feature->settings.filterSettings.PassNames, std::vector<std::string>{"UIOverlay"});
    EXPECT_EQ(feature->settings.clearFlag, engine::CLEAR_DEPTH);
    EXPECT_TRUE(feature->settings.enableWrite); // not given: its default
    // No frame is stepped here, so the test itself makes the feature build its pass from the
    // settings just read.
    feature->Create();
    ASSERT_NE(feature->RenderObjectsPass(), nullptr);
    // The document's event of 500 plus two.
    EXPECT_EQ(feature->RenderObjectsPass()->GetRenderPassEvent(), 502);
    // The document names no rendering layers, so all 32 bits are set and none is filtered out.
    EXPECT_EQ(feature->RenderObjectsPass()->FilteringSettings().renderingLayerMask, 0xFFFFFFFFu);
}

} // namespace
