// The box blur: a down-scaled copy blurred back and forth, published as "_BoxBlurTexture" for the rest of the camera
// stack, for the cameras the post-processing base picks.
#include "tests/render/render_test_support.h"

#include "render/box_blur_renderer.h"

#include "engine/assets/material.h"
#include "engine/pipeline/command_buffer.h"
#include "engine/pipeline/render_context.h"
#include "engine/pipeline/scriptable_renderer.h"

#include <cmath>
#include <limits>

namespace {

using Corvane::Render::BoxBlurRenderer;
using engine::RenderCommandKind;
using engine::RenderTargetKind;

// A feature whose pass, after everything, notes what "_BoxBlurTexture" names when it runs.
class ProbeFeature final : public engine::RendererFeature {
public:
    // Samples the global texture while the camera is being drawn. A test that looked after the
    // frame would come too late, since the temporaries are released at the end of the stack.
    class Pass final : public engine::ScriptableRenderPass {
    public:
        explicit Pass(std::vector<engine::RenderTargetIdentifier>& seen) : ScriptableRenderPass("Probe"), m_seen(seen)
        {
            // One step past AfterRendering sorts the probe behind the blur, so it sees what the
            // blur has published.
            SetRenderPassEvent(engine::RenderPassEvent::AfterRendering + 1);
        }
        void Execute(engine::ScriptableRenderContext&, engine::RenderingData&) override
        {
            m_seen.push_back(engine::ShaderGlobals::GlobalTexture("_BoxBlurTexture"));
        }

    private:
        // A reference to the feature's own list: the samples outlive this pass when Create
        // replaces it, and the feature must outlive the pass.
        std::vector<engine::RenderTargetIdentifier>& m_seen;
    };
    void Create() override { m_pass = std::make_unique<Pass>(seen); }
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) override
    {
        // The renderer gets a plain pointer; the feature keeps the ownership through its
        // unique_ptr.
        renderer.EnqueuePass(m_pass.get());
    }
    // Grows by one entry for each run of the pass, in the order the cameras are drawn.
    std::vector<engine::RenderTargetIdentifier> seen;

private:
    std::unique_ptr<Pass> m_pass;
};

// The blur feature is in the renderer data before a test makes its cameras. Tests change its
// settings, step a frame and judge the result by the recorded blits, whose material pass tells
// their role: -1 for the plain copy, 0 for a blur step, 1 for the write-back onto the source.
class BoxBlurTest : public CorvaneTest::PipelineTest {
protected:
    BoxBlurTest() { blur = rendererData.AddFeature<BoxBlurRenderer>("BoxBlur"); }

    // Keeps the recorded order, so an index into the result is the number of the blur step.
    static std::vector<engine::RenderCommand> BlurBlits(const engine::Camera* camera, int pass)
    {
        std::vector<engine::RenderCommand> found;
        for (const engine::RenderCommand& blit : Commands(camera, RenderCommandKind::Blit)) {
            if (blit.materialPass == pass)
                found.push_back(blit);
        }
        return found;
    }

    // Recorded targets carry the numeric property id instead of the name, so names are turned into
    // ids for comparison.
    static int Id(const char* name) { return engine::Shader::PropertyToID(name); }

    BoxBlurRenderer* blur;
};

// The numbers hang together: 1920 by 1080 halved is 960 by 540, and two blits per iteration make
// the twelve steps six iterations. With the copy in front that is thirteen blits.
TEST_F(BoxBlurTest, AFullHdTargetIsBlurredAtHalfSizeTwelveTimesAndPublished)
{
    engine::Camera* camera = MakeCamera("Main", 0, true);
    Step();
    EXPECT_EQ(PassNames(camera).back(), "BoxBlurRenderPass");
    EXPECT_EQ(FrameOf(camera).passes.back().renderPassEvent, 1000);
    const auto temporaries = Commands(camera, RenderCommandKind::GetTemporary);
    ASSERT_EQ(temporaries.size(), 2u);
    EXPECT_EQ(temporaries[0].name, "_BufferRT1");
    EXPECT_EQ(temporaries[1].name, "_BufferRT2");
    EXPECT_EQ(temporaries[0].descriptor.width, 960);
    EXPECT_EQ(temporaries[0].descriptor.height, 540);
    EXPECT_EQ(temporaries[0].descriptor.depthBufferBits, 0);

    const auto blits = Commands(camera, RenderCommandKind::Blit);
    ASSERT_EQ(blits.size(), 13u);
    // The first copies the camera's own target down, without a material.
    EXPECT_EQ(blits[0].source, engine::RenderTargetIdentifier::CameraTarget(camera->GetInstanceID()));
    EXPECT_EQ(blits[0].materialPass, -1);
    EXPECT_EQ(blits[0].descriptor.width, 960);
    const auto steps = BlurBlits(camera, 0);
    ASSERT_EQ(steps.size(), 12u);
    const engine::Vector4 offset = steps[0].material->GetColor("_BlurOffset");
    // The offset is the blur radius divided by the size of the scaled-down target, not of the
    // screen: a radius of 1 moves the samples by one texel of the 960 by 540 buffer.
    EXPECT_FLOAT_EQ(offset.x, 1.0f / 960.0f);
    EXPECT_FLOAT_EQ(offset.y, 1.0f / 540.0f);
    EXPECT_EQ(offset.z, 0.0f);
    // The steps alternate between the two buffers. The second one goes from the second buffer back
    // to the first, so a full iteration ends in "_BufferRT1", the one published below.
    EXPECT_EQ(steps[1].source.propertyId, Id("_BufferRT2"));
    EXPECT_EQ(steps[1].destination.propertyId, Id("_BufferRT1"));
    EXPECT_TRUE(BlurBlits(camera, 1).empty()); // not written back without BlitToSource

    const auto globals = Commands(camera, RenderCommandKind::SetGlobalTexture);
    ASSERT_FALSE(globals.empty());
    EXPECT_EQ(globals.back().name, "_BoxBlurTexture");
    EXPECT_EQ(globals.back().source.propertyId, Id("_BufferRT1"));
    // The blur's commands sit inside its profiling scope.
    const auto begins = Commands(camera, RenderCommandKind::BeginSample);
    const auto ends = Commands(camera, RenderCommandKind::EndSample);
    EXPECT_EQ(begins.back().name, "Box Blur");
    EXPECT_EQ(ends.back().name, "Box Blur");
    EXPECT_EQ(begins.back().buffer, "BoxBlurRenderer");
    // The stack's end released both temporaries: the global texture now names nothing rather than a stale target.
    EXPECT_EQ(Commands(camera, RenderCommandKind::ReleaseTemporary).size(), 2u);
    EXPECT_TRUE(engine::ShaderGlobals::GlobalTexture("_BoxBlurTexture").IsNone());
    // No command buffer is still on loan after the frame: whatever was taken from the pool was
    // given back.
    EXPECT_EQ(engine::CommandBufferPool::LentCount(), 0u);
}

TEST_F(BoxBlurTest, TheSettingsApplyFromTheNextFrame)
{
    engine::Camera* camera = MakeCamera("Main", 0, true);
    // Without a target texture the camera draws to the screen, so the resolution set next decides
    // the size of the buffers.
    camera->SetTargetTexture(nullptr);
    engine::Screen::SetResolution(1000, 600);
    blur->SetRTDownScaling(3);
    blur->SetBlurRadius(2);
    Step();
    // 1000 / 3 is 333.33 and is cut to 333; 600 / 3 is exactly 200.
    EXPECT_EQ(Commands(camera, RenderCommandKind::GetTemporary)[0].descriptor.width, 333);
    EXPECT_EQ(Commands(camera, RenderCommandKind::GetTemporary)[0].descriptor.height, 200);
    // The divisor is the whole width of 333 and not 333.33, so the offset matches the real texels
    // of the buffer.
    EXPECT_FLOAT_EQ(BlurBlits(camera, 0)[0].material->GetColor("_BlurOffset").x, 2.0f / 333.0f);

    // No iteration: the published texture is the plain down-scaled copy.
    blur->SetIteration(0);
    Step();
    EXPECT_EQ(Commands(camera, RenderCommandKind::Blit).size(), 1u);
    EXPECT_EQ(Commands(camera, RenderCommandKind::SetGlobalTexture).back().name, "_BoxBlurTexture");

    // Above 20 the frame's blur is abandoned: nothing reaches the frame and the pool keeps its buffers.
    blur->SetIteration(21);
    // The number of idle buffers is taken before the abandoned frame. The same number afterwards,
    // with none on loan, shows that giving up early still returns the buffer.
    const std::size_t free = engine::CommandBufferPool::FreeCount();
    Step();
    EXPECT_TRUE(Commands(camera, RenderCommandKind::Blit).empty());
    EXPECT_TRUE(Commands(camera, RenderCommandKind::SetGlobalTexture).empty());
    EXPECT_EQ(engine::CommandBufferPool::FreeCount(), free);
    EXPECT_EQ(engine::CommandBufferPool::LentCount(), 0u);
    // 20 is the highest accepted count, and two steps per iteration give 40.
    blur->SetIteration(20);
    Step();
    EXPECT_EQ(BlurBlits(camera, 0).size(), 40u);
}

TEST_F(BoxBlurTest, ADownScalingThatIsNoPositiveNumberCountsAsOneWithOneWarning)
{
    engine::Camera* camera = MakeCamera("Main", 0, true);
    // None of these can divide a size: zero and NaN give no usable number, a negative one a
    // negative width, and infinity a width of zero.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        log.Clear();
        blur->SetRTDownScaling(bad);
        // Two frames with the same bad value must give one warning together. The log is cleared
        // for each value, so a new bad value has to warn again.
        Step();
        Step();
        EXPECT_EQ(Commands(camera, RenderCommandKind::GetTemporary)[0].descriptor.width, 1920) << bad;
        EXPECT_EQ(log.Count(engine::LogType::Warning), 1) << bad;
    }
    // A huge divisor still gives a one-texel target, never zero.
    blur->SetRTDownScaling(1e30f);
    Step();
    EXPECT_EQ(Commands(camera, RenderCommandKind::GetTemporary)[0].descriptor.width, 1);
    EXPECT_TRUE(std::isfinite(BlurBlits(camera, 0)[0].material->GetColor("_BlurOffset").x));
}

TEST_F(BoxBlurTest, WrittenBackOntoTheSourceWithPassOne)
{
    blur->RendererSettings().BlitToSource = true;
    engine::Camera* screen = MakeCamera("Screen", 0, true);
    engine::RenderTexture target(512, 256, 24, "Target");
    engine::Camera* offscreen = MakeCamera("Offscreen", 1, false);
    offscreen->SetTargetTexture(&target);
    Step();
    const auto back = BlurBlits(screen, 1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].destination, engine::RenderTargetIdentifier::CameraTarget(screen->GetInstanceID()));
    // The write-back covers the full 1920 of the camera's target, although the blurred buffer it
    // reads from is half as wide.
    EXPECT_EQ(back[0].descriptor.width, 1920);
    // A camera that renders into a texture gets the pass even with post-processing off, and blurs that texture.
    const auto offscreenBack = BlurBlits(offscreen, 1);
    ASSERT_EQ(offscreenBack.size(), 1u);
    EXPECT_EQ(offscreenBack[0].destination, engine::RenderTargetIdentifier::Of(&target));
    EXPECT_EQ(offscreenBack[0].descriptor.width, 512);
    // The buffers follow the camera's own target: 512 halved is 256, whatever the size of the
    // screen.
    EXPECT_EQ(Commands(offscreen, RenderCommandKind::GetTemporary)[0].descriptor.width, 256);
}

TEST_F(BoxBlurTest, ThePostProcessingBasePicksTheCameras)
{
    engine::Camera* plain = MakeCamera("Plain", 0, false);
    engine::Camera* sceneView = MakeCamera("SceneView", 1, true);
    sceneView->SetCameraType(engine::CameraType::SceneView);
    Step();
    EXPECT_TRUE(Commands(plain, RenderCommandKind::Blit).empty());
    EXPECT_TRUE(Commands(sceneView, RenderCommandKind::Blit).empty());
    // The setting takes effect in the next frame without marking the renderer data as changed.
    blur->RendererSettings().ActiveInSceneView = true;
    Step();
    EXPECT_FALSE(Commands(sceneView, RenderCommandKind::Blit).empty());
}

TEST_F(BoxBlurTest, TheBlurredTextureStaysValidForTheLaterCamerasOfTheStack)
{
    // The probe shares the renderer with the blur, so it runs for both cameras and records one
    // sample for each.
    auto* probe = rendererData.AddFeature<ProbeFeature>("Probe");
    engine::Camera* base = MakeCamera("Base", 0, true);
    engine::Camera* overlay = MakeCamera("Overlay", 1, false);
    DataOf(overlay).SetRenderType(engine::CameraRenderType::Overlay);
    DataOf(base).SetCameraStack({overlay});
    Step();
    // The overlay renders in its base's stack only, right after it.
    ASSERT_EQ(engine::DrawRecorder::Last().cameras.size(), 2u);
    EXPECT_EQ(engine::DrawRecorder::Last().cameras[1].cameraId, overlay->GetInstanceID());
    ASSERT_EQ(probe->seen.size(), 2u);
    // The first sample is from the base camera, which made the blur, and the second from the
    // overlay. Both must find a live temporary, because the overlay's materials may still read the
    // blurred texture.
    EXPECT_EQ(probe->seen[0].kind, RenderTargetKind::Temporary);
    EXPECT_EQ(probe->seen[1].propertyId, Id("_BufferRT1"));
    // The overlay has post-processing off, so it makes no blur of its own and relies on its base's
    // buffers.
    EXPECT_TRUE(Commands(overlay, RenderCommandKind::GetTemporary).empty());
    // Released once, at the end of the stack, in the last camera's record.
    EXPECT_EQ(Commands(overlay, RenderCommandKind::ReleaseTemporary).size(), 2u);
    EXPECT_TRUE(Commands(base, RenderCommandKind::ReleaseTemporary).empty());
}

TEST_F(BoxBlurTest, CreatingAgainReplacesThePassAndDestroysTheOldMaterial)
{
    MakeCamera("Main", 0, true);
    Step();
    // The Ref watches the material without keeping it alive: it turns false once the material is
    // destroyed, where a raw pointer would dangle.
    const engine::Ref<engine::Material> first(blur->BlurPass()->BlurMaterial());
    ASSERT_TRUE(first);
    blur->Create();
    EXPECT_FALSE(first);
    ASSERT_NE(blur->BlurPass(), nullptr);
    EXPECT_NE(blur->BlurPass()->BlurMaterial(), nullptr);
    // Without its material the pass does nothing.
    blur->BlurPass()->Destroy();
    Step();
    EXPECT_TRUE(Commands(engine::Camera::AllCameras().front(), RenderCommandKind::Blit).empty());
}

} // namespace
