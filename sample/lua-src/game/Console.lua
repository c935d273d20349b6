-- The in-game console, which the host shows outside "Shipping" builds: the game adds its own line at the bottom of
-- the statistics, and prints what the label shows now and then, since a headless run has no screen to show it on.
local InGameConsole = Corvane.DebugUtil.InGameConsole

local Console = {}

-- line() gives the game's line every frame.
function Console.Start(line)
    InGameConsole.GlobalLuaLog = line
end

function Console.Print()
    local console = InGameConsole.Get()
    if not console then
        return -- a "Shipping" build
    end
    local label = console.transform:Find("Stat/Text").gameObject:GetComponent("RichTextLabel")
    print("console:\n" .. label.text)
end

function Console.Stop()
    InGameConsole.GlobalLuaLog = nil
end

return Console
