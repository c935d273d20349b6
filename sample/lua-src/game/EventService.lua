-- Service 8: listeners that host event components call back by id.
local EventService = { listeners = {}, ids = {}, nextId = 1 }

function EventService.AddEventListener(eventName, component, func)
    local id = EventService.nextId
    EventService.nextId = id + 1
    EventService.listeners[id] = func
    EventService.ids[func] = id
    component:AddEventListener(eventName, id)
end

function EventService.RemoveEventListener(eventName, component, func)
    local id = EventService.ids[func]
    if id then
        EventService.ids[func], EventService.listeners[id] = nil, nil
        component:RemoveEventListener(eventName, id)
    end
end

function EventService.Dispatch(id, data)
    local listener = EventService.listeners[id]
    if listener then
        listener(data)
    end
end

_ServiceManager.Register(8, EventService)
return EventService
