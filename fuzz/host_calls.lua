-- Calls the host's registered Lua surface as the fuzzer's input says, one call a line:
--   NAME ARG ARG ...
-- The host splits the lines and finds the entry NAME registers ("Engine.GameObject:SetActive",
-- "Corvane.Asset.AssetService.Get"; any other word picks one by its bytes). An ARG is nil, true, false, a number
-- (integer or float; inf, -inf, nan, maxint, minint), 'text' (\n and \xx escapes), {} or {ARG ...} (nested up to
-- three levels), fn (gives back its arguments), err (raises), co (a coroutine), v2/v3/q/c (a vector, quaternion or
-- colour), or $N: the Nth value an earlier call of this input gave back.
-- A method, property or event takes its object as the first ARG. Every call runs protected: a bad call is a Lua
-- error, and only a crash or undefined behaviour in the host is a finding.
local entries = ...

local function resolve(path)
    local value = _G
    for step in path:gmatch("[^.]+") do
        value = value[step]
    end
    return value
end

local MAX_RESULTS = 64

local makers = {
    ["nil"] = function() return nil end,
    ["true"] = function() return true end,
    ["false"] = function() return false end,
    fn = function() return function(...) return ... end end,
    err = function() return function() error("fuzz callback error") end end,
    co = function() return coroutine.create(function(...) coroutine.yield(...) return ... end) end,
    v2 = function() return Engine.Vector2(1, 2) end,
    v3 = function() return Engine.Vector3(1, 2, 3) end,
    q = function() return Engine.Quaternion.Euler(0, 90, 0) end,
    c = function() return Engine.Color(1, 0.5, 0, 1) end,
    inf = function() return math.huge end,
    ["-inf"] = function() return -math.huge end,
    nan = function() return 0 / 0 end,
    maxint = function() return math.maxinteger end,
    minint = function() return math.mininteger end,
}

local function unescape(text)
    return (text:gsub("\\(x%x%x)", function(hex) return string.char(tonumber(hex:sub(2), 16)) end)
                :gsub("\\n", "\n"))
end

local MAX_NESTING = 3

-- One argument from the front of `text`; returns the value, whether there was one, and the rest of the text.
local function parseArg(text, results, nesting)
    text = text:match("^%s*(.*)$")
    if text == "" then
        return nil, false, text
    end
    local quoted, afterQuote = text:match("^'([^']*)'(.*)$")
    if quoted then
        return unescape(quoted), true, afterQuote
    end
    if text:sub(1, 1) == "{" and nesting < MAX_NESTING then
        local items, rest = {}, text:sub(2)
        while true do
            rest = rest:match("^%s*(.*)$")
            if rest == "" or rest:sub(1, 1) == "}" then
                return items, true, rest:sub(2)
            end
            local value, present
            value, present, rest = parseArg(rest, results, nesting + 1)
            if not present then
                return items, true, rest
            end
            items[#items + 1] = value
        end
    end
    local word, rest = text:match("^([^%s{}]+)(.*)$")
    if not word then
        return nil, true, text:sub(2)
    end
    local index = word:match("^%$(%d+)$")
    if index then
        return results[tonumber(index)], true, rest
    end
    if makers[word] then
        local made, value = pcall(makers[word])
        return made and value or nil, true, rest
    end
    local number = math.tointeger(tonumber(word)) or tonumber(word)
    if number then
        return number, true, rest
    end
    return word, true, rest
end

local function parseArgs(text, results)
    local args, count = {}, 0
    while true do
        local value, present
        value, present, text = parseArg(text, results, 0)
        if not present then
            return args, count
        end
        count = count + 1
        args[count] = value
    end
end

local operators = {
    __add = function(a, b) return a + b end,
    __sub = function(a, b) return a - b end,
    __mul = function(a, b) return a * b end,
    __div = function(a, b) return a / b end,
    __unm = function(a) return -a end,
    __eq = function(a, b) return a == b end,
    __lt = function(a, b) return a < b end,
    __le = function(a, b) return a <= b end,
    __len = function(a) return #a end,
    __concat = function(a, b) return a .. b end,
    __tostring = function(a) return tostring(a) end,
    __call = function(a, ...) return a(...) end,
}

local methodCache = {}

local callers = {
    ["function"] = function(entry, args, n)
        return resolve(entry.name)(table.unpack(args, 1, n))
    end,
    constructor = function(entry, args, n)
        return resolve(entry.name)(table.unpack(args, 1, n))
    end,
    method = function(entry, args, n)
        local class, name = entry.name:match("^(.*):([^:]+)$")
        local method = methodCache[entry.name]
        if not method then
            local receiver = args[1]
            method = receiver ~= nil and receiver[name] or nil
            if type(method) == "function" then
                methodCache[entry.name] = method
            else
                method = resolve(class)[name]
            end
        end
        return method(table.unpack(args, 1, n))
    end,
    property = function(entry, args, n)
        local class, name = entry.name:match("^(.*)%.([^.]+)$")
        local target = type(args[1]) == "userdata" and args[1] or resolve(class)
        local first = target == args[1] and 2 or 1
        local value = target[name]
        if n >= first then
            target[name] = args[first]
        end
        return value
    end,
    event = function(entry, args, n)
        local name = entry.name:match("%.([^.]+)$")
        local event = args[1][name]
        local added = event:Add(args[2])
        return added, event:Remove(args[2]), event:Remove(args[3])
    end,
    metamethod = function(entry, args, n)
        local name = entry.name:match("%.([^.]+)$")
        return (operators[name] or operators.__tostring)(table.unpack(args, 1, n))
    end,
    enum = function(entry, args, n)
        local values = resolve(entry.name)
        return values[args[1]], next(values, args[2])
    end,
    class = function(entry, args, n)
        local class = resolve(entry.name)
        return class[args[1]], tostring(class)
    end,
}

-- calls: {entry index, argument text} for each line.
return function(calls)
    local results = {}
    for _, call in ipairs(calls) do
        local entry = entries[call[1]]
        local args, n = parseArgs(call[2], results)
        local outcome = table.pack(pcall(callers[entry.kind] or callers["function"], entry, args, n))
        for i = 2, outcome.n do
            if outcome[i] ~= nil and #results < MAX_RESULTS then
                results[#results + 1] = outcome[i]
            end
        end
    end
end
