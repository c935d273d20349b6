-- Service 2: the host calls Tick every frame and LateTick late in it. Game code adds per-frame handlers.
local TickService = { frame = 0, handlers = {} }

-- handler(frame) runs every frame until it returns true.
function TickService.Add(handler)
    table.insert(TickService.handlers, handler)
end

function TickService.Tick()
    TickService.frame = TickService.frame + 1
    for i = #TickService.handlers, 1, -1 do
        if TickService.handlers[i](TickService.frame) then
            table.remove(TickService.handlers, i)
        end
    end
end

function TickService.LateTick()
end

_ServiceManager.Register(2, TickService)
return TickService
