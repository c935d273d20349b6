-- The 3D garden: loaded in the background through the scene-loading service; a walker carries the cull volume
-- across it, and a few frames report how many static instances were culled and how many draws were issued.
local TickService = require "game.TickService"

local Garden = {}

local WALK_SPEED = 1.2 -- units per frame
local REPORT_EVERY = 20 -- frames
local REPORTS = 4

local function findArrangement(scene)
    for i = 0, scene.rootCount - 1 do
        local arrangement = scene:GetRootGameObject(i):GetComponent("SceneArrangement")
        if arrangement then
            return arrangement
        end
    end
end

local function walk(arrangement)
    local walker = Engine.GameObject.Create("Walker")
    walker.transform.position = Engine.Vector3(-24, 0, 28)
    arrangement.CullMode.AttachTransform = walker.transform
    local reports = 0
    TickService.Add(function(frame)
        local position = walker.transform.position
        walker.transform.position = Engine.Vector3(position.x + WALK_SPEED, 0, position.z)
        if frame % REPORT_EVERY ~= 0 then
            return false
        end
        -- What the last rendered frame drew: every drawn instance came from the garden's batches.
        local total = arrangement.Spatial.RendererCount
        local drawn = Engine.DrawRecord.InstanceCount()
        print(string.format("garden frame %d: walker at x %.1f, %d of %d instances culled, %d draws (%d instanced)",
            frame, walker.transform.position.x, total - drawn, total, Engine.DrawRecord.DrawCount(),
            Engine.DrawRecord.InstancedDrawCount()))
        reports = reports + 1
        return reports == REPORTS
    end)
end

function Garden.Start()
    local loads = Corvane.SceneManagement.SceneLoadManager.Get()
    loads:LoadSceneAsync("Assets/Scenes/Garden.scene", true, function(loaded)
        local scene = loaded:GetScene()
        if not scene then
            warn("the garden did not load")
            return
        end
        local arrangement = findArrangement(scene)
        if not arrangement then
            warn("the garden has no scene arrangement")
            return
        end
        print("garden loaded:", scene.name, scene.rootCount, "roots")
        walk(arrangement)
    end)
end

return Garden
