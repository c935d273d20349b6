-- class(name, super): a class table whose instances are made with Class.new(...), which calls ctor.
-- The host hands this module a callback once; every class is reported to it, parent before child.
local report

function class(name, super)
    local cls = { __cname = name, super = super }
    cls.__index = cls
    if super then
        setmetatable(cls, { __index = super })
    end
    function cls.new(...)
        local instance = setmetatable({}, cls)
        if instance.ctor then
            instance:ctor(...)
        end
        return instance
    end
    if report then
        report(cls, super)
    end
    return cls
end

return function(callback)
    report = callback
end
