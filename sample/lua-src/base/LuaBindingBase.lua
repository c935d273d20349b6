-- The base of the classes that engine objects drive; new(gameObject) keeps the object.
LuaBindingBase = class("LuaBindingBase")

function LuaBindingBase:ctor(gameObject)
    self.gameObject = gameObject
end

return LuaBindingBase
