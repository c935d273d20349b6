// The UI components that documents name.
#pragma once

namespace Corvane::UI {

// "StaticI18nText", "ScreenAreaAdapter", "ScreenAspectMatch", "PixelPerfectScaler", "CameraScaler",
// "DesktopSystemUISizeModifier". Repeated calls do nothing.
void RegisterUiComponentTypes();

} // namespace Corvane::UI
