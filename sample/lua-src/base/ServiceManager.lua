-- The game's numbered services. The host asks for number 2 (the tick service) and number 8 (event listeners).
_ServiceManager = { services = {} }

function _ServiceManager.Register(number, service)
    _ServiceManager.services[number] = service
end

function _ServiceManager.GetService(number)
    return _ServiceManager.services[number]
end

return _ServiceManager
