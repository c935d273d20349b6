// The animation assets in one include: clips, controllers and override controllers.
#pragma once

#include "engine/assets/animation_clip.h"
#include "engine/assets/animator_controller.h"
