-- The sample game: reads a table, ticks, saves and loads a file, shows and recycles a template, opens a shop whose
-- button a click reaches, talks to a game server when the settings name one, walks through a 3D garden whose static
-- meshes the host culls and batches, shows a line of its own in the in-game console, then quits. Its texts come in
-- French: the shop's title is a static text, filled from the StaticText table as the panel wakes.
local Network = require "game.Network"
local TickService = require "game.TickService"
local EventService = require "game.EventService"
local Garden = require "game.Garden"
local Console = require "game.Console"
local AssetService = Corvane.Asset.AssetService
local ConfigUtil = Corvane.LuaUtil.ConfigUtil
local FileStorage = LocalStorage.FileStorage
local I18nService = Corvane.UI.i18n.I18nService

local Main = {}

local QUIT_AFTER_FRAMES = 180
local SAVE_FILE = "sample.sav"

local function readItems()
    local items = ConfigUtil.LoadConfigToJson("Items")
    if not items then
        warn("no Items table")
        return
    end
    -- Rows are keyed by their first cell: sort them for a stable order.
    local ids = {}
    for id in pairs(items) do
        ids[#ids + 1] = id
    end
    table.sort(ids, function(a, b) return tonumber(a) < tonumber(b) end)
    for _, id in ipairs(ids) do
        print("item", id, items[id].name, items[id].price)
    end
end

-- Counts the runs in a local save file. Saving happens in the background; the host finishes it before it exits,
-- so the next run reads what this one saved.
local function countRun()
    local storage = FileStorage(SAVE_FILE)
    local found, text = storage:Load()
    local runs = found and tonumber(text and text:match("runs=(%d+)")) or 0
    print("loaded", SAVE_FILE, found and text or "(no save yet)")
    storage:Save("runs=" .. (runs + 1))
    print("saved", SAVE_FILE, "runs=" .. (runs + 1))
end

-- Loads the badge template, has the asset service make one badge in a later frame and gives it back to its pool a
-- second after that.
local function showBadge()
    local template = AssetService.Get():LoadGameObject("UI/Badge.template")
    if not template:GetGameObject() then
        warn("no badge template")
        template:Dispose()
        return
    end
    local context = template:InstantiateAsync(Engine.Vector3(1, 2, 0))
    context.Callback:Add(function(badge)
        print("badge", badge.name, "at", badge.transform.position)
        Corvane.Common.GlobalCoroutineRunnerService.Get():WaitSecond(1, function()
            AssetService.Recycle(badge)
            template:Dispose()
            print("badge recycled")
        end)
    end)
end

-- Static texts from now on in French; a text of the table asked for directly keeps its line break.
local function chooseLanguage()
    local i18n = I18nService.Get()
    i18n:ChangeCurrentLanguage("fr")
    print("shop hint", i18n:GetText("shop_hint"))
end

-- Opens the shop panel. A click of its Buy button calls Shop:onBuy (configured in the template), then the listener
-- added here through the event service. `corvane play --input input.json` clicks it.
local function openShop()
    -- Never disposed: the shop stays open while the game runs.
    local template = AssetService.Get():LoadGameObject("UI/Shop.template")
    local shop = template:Instantiate(nil, false)
    shop.name = "Shop" -- the input script clicks "Shop/Buy"
    print("shop title", shop.transform:Find("Title").gameObject:GetComponent("RichTextLabel").text)
    local click = shop.transform:Find("Buy").gameObject:GetComponent("LuaBindingClickEvent")
    EventService.AddEventListener("OnClick", click, function()
        print("the shop heard the click")
    end)
end

function Main.Start()
    print("sample game starts, version", Engine.Application.GetVersion())
    readItems()
    countRun()
    showBadge()
    Network.Start()
    Garden.Start()
    chooseLanguage()
    openShop()
    Console.Start(function() return "sample frame " .. TickService.frame end)
    TickService.Add(function(frame)
        if frame % 60 == 0 then
            print("frame", frame)
            Console.Print()
        end
        if frame == QUIT_AFTER_FRAMES then
            print("sample game quits")
            Engine.Application.Quit()
            return true
        end
    end)
end

function Main.Stop()
    Network.Stop()
    Console.Stop()
    print("sample game stops after", TickService.frame, "frames")
end

return Main
