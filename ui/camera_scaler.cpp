// The pixel-perfect camera's assets per unit from the screen size.
#include "ui/camera_scaler.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/pixel_perfect_camera.h"
#include "engine/screen.h"

#include <algorithm>
#include <cmath>

namespace Corvane::PixelPerfect {

engine::Vector2 CameraScaler::StandardResolution = engine::Vector2(640.0f, 360.0f);

int CameraScaler::ScaleFor(int width, int height)
{
    const auto alongHeight = static_cast<int>(static_cast<float>(height) / StandardResolution.y);
    const auto alongWidth = static_cast<int>(static_cast<float>(width) / StandardResolution.x);
    return std::max(1, std::min(alongHeight, alongWidth));
}

int CameraScaler::AssetsPerUnitFor(int width, int height)
{
    const float scale = static_cast<float>(ScaleFor(width, height));
    // nearbyint in the default rounding mode sends ties to the even neighbour.
    return static_cast<int>(std::nearbyint(static_cast<float>(height) * 0.5f / (scale * 5.62f)));
}

void CameraScaler::Awake()
{
    if (GetGameObject()->GetComponent<engine::PixelPerfectCamera>() == nullptr)
        engine::Log::Error("CameraScaler on \"" + GetGameObject()->GetName() +
                           "\" has no PixelPerfectCamera beside it.");
}

void CameraScaler::Update()
{
    const int width = engine::Screen::GetWidth();
    const int height = engine::Screen::GetHeight();
    // A screen without size is not recorded as seen, so it is looked at again next frame.
    if ((width == m_width && height == m_height) || width <= 0 || height <= 0)
        return;
    auto* camera = GetGameObject()->GetComponent<engine::PixelPerfectCamera>();
    if (camera == nullptr)
        return;
    m_width = width;
    m_height = height;
    camera->SetAssetsPerUnit(AssetsPerUnitFor(width, height));
}

} // namespace Corvane::PixelPerfect
