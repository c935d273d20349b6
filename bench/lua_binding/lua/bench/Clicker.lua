-- The class of the clicked panel: its button's click event calls onBuy.
local Clicker = class("Clicker", LuaBindingBase)

function Clicker:onBuy(data, item)
    self.clicks = (self.clicks or 0) + 1
end

return Clicker
