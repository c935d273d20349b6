-- Talks to the game server that the settings name (NETWORK GameServer=host:port), if any: says hello once connected,
-- pings once a second and prints what comes back. Without a server it only says so.
local Client = Corvane.Network.SocketClient.AutoReconnectTcpClient
local Status = Client.Status

local Network = {}

local client

-- A package frame: the payload's length in four bytes weighted 2^23, 2^15, 2^7 and 1, then the payload.
local function frame(payload)
    local n = #payload
    local b0 = n // 8388608
    n = n % 8388608
    local b1 = n // 32768
    n = n % 32768
    return string.char(b0, b1, n // 128, n % 128) .. payload
end

local function serverSetting()
    local settings = Corvane.Common.IniRead.SystemSetting
    return settings and settings:GetString("NETWORK", "GameServer")
end

function Network.Start()
    local server = serverSetting()
    if not server or server == "" then
        print("no game server in the settings (NETWORK GameServer): networking is skipped")
        return
    end
    local host, port = server:match("^(.+):(%d+)$")
    if not host then
        warn("NETWORK GameServer must be host:port, not " .. server)
        return
    end
    local sinceLastPing, pings = 0, 0
    client = Client({
        OnStatusChanged = function(self, status)
            print("game server", server, "status", status)
            if status == Status.CONNECTED then
                client:Send(frame("hello from the sample"))
            end
        end,
        OnRecvPackage = function(self, payload)
            print("game server says", payload)
        end,
        OnUpdate = function(self)
            if client.TcpStatus ~= Status.CONNECTED then
                return
            end
            sinceLastPing = sinceLastPing + Engine.Time.GetDeltaTime()
            if sinceLastPing >= 1 then
                sinceLastPing = sinceLastPing - 1
                pings = pings + 1
                client:Send(frame("ping " .. pings))
            end
        end,
    })
    client:Connect(host, tonumber(port))
end

function Network.Stop()
    if client then
        client:Destroy()
        client = nil
    end
end

return Network
