// The render suites' fixture: the configurable pipeline active with one renderer, a 1920 × 1080 screen, cameras with
// the pipeline's per-camera data, and the frame's record per camera.
#pragma once

#include "tests/support/log_capture.h"

#include "render/render_feature_types.h"

#include "engine/built_in/built_in_types.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/pipeline/camera_pipeline_data.h"
#include "engine/pipeline/configurable_pipeline_asset.h"
#include "engine/pipeline/renderer_data.h"
#include "engine/render/camera.h"
#include "engine/render/draw_record.h"
#include "engine/render/render_pipeline_asset.h"
#include "engine/screen.h"

#include <gtest/gtest.h>

namespace CorvaneTest {

class PipelineTest : public ::testing::Test {
protected:
    PipelineTest()
    {
        engine::RegisterBuiltInTypes();
        Corvane::Render::RegisterRenderFeatureTypes();
        engine::Screen::SetResolution(1920, 1080);
        pipeline.AddRendererData(&rendererData);
        engine::QualitySettings::SetRenderPipeline(&pipeline);
    }

    // A camera with per-camera data: post-processing as asked, rendering in depth order.
    engine::Camera* MakeCamera(const char* name, float depth = 0, bool postProcessing = false)
    {
        engine::GameObject* object = engine::GameObject::Create(name);
        auto* camera = object->AddComponent<engine::Camera>();
        camera->SetDepth(depth);
        object->AddComponent<engine::CameraPipelineData>()->SetRenderPostProcessing(postProcessing);
        return camera;
    }

    static engine::CameraPipelineData& DataOf(engine::Camera* camera)
    {
        return *camera->GetGameObject()->GetComponent<engine::CameraPipelineData>();
    }

    static void Step() { engine::Engine::Step(FRAME); }

    // The last frame's record of the camera; fails the test when it was not rendered.
    static const engine::CameraFrame& FrameOf(const engine::Camera* camera)
    {
        const engine::CameraFrame* frame = engine::DrawRecorder::Last().ForCamera(camera);
        if (!frame)
            throw std::runtime_error("the camera was not rendered");
        return *frame;
    }

    // The commands of a kind in a camera's record, in order.
    static std::vector<engine::RenderCommand> Commands(const engine::Camera* camera, engine::RenderCommandKind kind)
    {
        std::vector<engine::RenderCommand> found;
        for (const engine::RenderCommand& command : FrameOf(camera).commands) {
            if (command.kind == kind)
                found.push_back(command);
        }
        return found;
    }

    // The passes a camera ran, by name, in order.
    static std::vector<std::string> PassNames(const engine::Camera* camera)
    {
        std::vector<std::string> names;
        for (const engine::PassRecord& pass : FrameOf(camera).passes)
            names.push_back(pass.name);
        return names;
    }

    engine::ConfigurablePipelineAsset pipeline;
    engine::RendererData rendererData;
    LogCapture log;
};

} // namespace CorvaneTest
