// An animated hero's assets in a game folder: a controller whose looping idle clip raises an animation event that
// carries an event asset, shared by the hero templates of the animation tests.
#pragma once

#include "tests/support/temp_folder.h"

namespace CorvaneTest {

// "Assets/Res/Anim/": Idle.anim (1 s, loops, root motion 2 units/s along x, "OnEvent" with Hit.asset at 0.5 s),
// Run.anim and Walk.anim (1 s, loop), Hit.asset (event "hit", Int 3), Hero.controller (Speed float default 0.5,
// Jump trigger, Grounded bool, Mode int; one layer "Base Layer" with an IK pass: Idle, Run) and
// Hero.overrideController (over Hero.controller, no replacements).
inline void WriteAnimatedHero(const TempFolder& folder)
{
    folder.Write("Assets/Res/Anim/Idle.anim",
                 R"({"length": 1, "loop": true, "rootVelocity": [2, 0, 0], "events": [{"time": 0.5,
                     "functionName": "OnEvent", "objectReferenceParameter": {"key": "Assets/Res/Anim/Hit.asset"}}]})");
    folder.Write("Assets/Res/Anim/Run.anim", R"({"length": 1, "loop": true})");
    folder.Write("Assets/Res/Anim/Walk.anim", R"({"length": 1, "loop": true})");
    folder.Write("Assets/Res/Anim/Hit.asset", R"({"type": "EventInstance", "eventName": "hit", "param": {"type": 1, "int": 3}})");
    folder.Write("Assets/Res/Anim/Hero.controller", R"({"name": "Hero",
        "parameters": [{"name": "Speed", "type": "float", "default": 0.5}, {"name": "Jump", "type": "trigger"},
                       {"name": "Grounded", "type": "bool"}, {"name": "Mode", "type": "int"}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle", "ikPass": true,
                    "states": [{"name": "Idle", "clip": {"key": "Assets/Res/Anim/Idle.anim"}},
                               {"name": "Run", "clip": {"key": "Assets/Res/Anim/Run.anim"}}]}]})");
    folder.Write("Assets/Res/Anim/Hero.overrideController",
                 R"({"controller": {"key": "Assets/Res/Anim/Hero.controller"}, "overrides": []})");
}

} // namespace CorvaneTest
