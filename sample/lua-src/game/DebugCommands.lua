-- Answers the remote command server of development builds (DEBUG RemoteCmdHost in the settings): the host hands the
-- "body" of each request to Global_DebugFunction and sends back what it returns. A body is either a command name
-- ("frame") or a JSON object naming one ({"cmd": "echo", "text": "hi"}).
local cjson = require "cjson"

local commands = {}

function commands.help()
    local names = {}
    for name in pairs(commands) do
        names[#names + 1] = name
    end
    table.sort(names)
    return table.concat(names, " ")
end

function commands.frame()
    return Engine.Time.GetFrameCount()
end

function commands.memory()
    return string.format("%.0f KB", collectgarbage("count"))
end

function commands.echo(args)
    return args.text or ""
end

function commands.reconnect()
    RemoteCmdClient.Restart()
    return "reconnecting"
end

function Global_DebugFunction(body)
    local ok, request = pcall(cjson.decode, body)
    if not ok or type(request) ~= "table" then
        request = { cmd = body }
    end
    local command = commands[request.cmd]
    if not command then
        return "unknown command " .. tostring(request.cmd) .. "; try help"
    end
    return command(request)
end
