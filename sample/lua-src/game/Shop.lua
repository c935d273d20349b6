-- The shop panel's Lua class: its LuaBinding makes one per panel, and the Buy button's click event calls onBuy.
local Shop = class("Shop", LuaBindingBase)

function Shop:awake()
    print("the " .. self.title .. " opens")
end

-- Configured on the button in UI/Shop.template: the click's payload (none) and the item the button sells.
function Shop:onBuy(data, item)
    print("bought a " .. item .. " at the " .. self.title)
end

return Shop
