-- A new player: a name field and OK, which makes the player (the current one from then on) when the name is not
-- empty; Escape and "cancel" make none.
local dialog = ReadFile("scripts/dialogframe.lua")

dialog.Frame("newplayer", 400, 180, {
  dialog.Title { name = "title", label = "NEWPLAYER_TITLE", y = 12, h = 36 },
  Bitmap { name = "field", x = 100, y = 60, image = dialog.field },
  TextEdit { name = "playername", x = 106, y = 62, w = 190, h = 24, length = 16, ignore = "<>",
             flags = kVAlignCenter },
  dialog.Button { name = "ok", label = "NEWPLAYER_OK", close = true, default = true, x = 48, y = kMax - 60,
                  command = function()
                    local name = GetLabel("playername")
                    if name ~= "" then CreateNewUser(name) end
                  end },
  dialog.Button { name = "cancel", label = "NEWPLAYER_CANCEL", close = true, cancel = true, x = kMax - 144,
                  y = kMax - 60 },
})
