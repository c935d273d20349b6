-- The class of the instantiated item: its binding writes three fields into each instance.
return class("Item", LuaBindingBase)
