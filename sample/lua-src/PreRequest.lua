-- Loaded by the host right after base.class: sets up the services and tells the host how to start and stop.
require "base.ServiceManager"
require "game.TickService"
require "game.EventService"
require "game.DebugCommands"

-- The host asks once which render quality suits the device.
function Global_QualitySelector(processorFrequency, graphicsDeviceName)
    print("quality for", processorFrequency, "MHz,", graphicsDeviceName)
    return processorFrequency >= 2000 and "High" or "Low"
end

local PreRequest = {}

function PreRequest.init(loader)
    _HostMessageService = { OnMessage = function(message) print("host message", message) end }
    _BindingEnv = setmetatable({}, { __index = _G })
    require("game.Main").Start()
end

function PreRequest.shutdown()
    require("game.Main").Stop()
end

function PreRequest.clearCache()
    package.loaded["game.Main"] = nil
end

return PreRequest
