-- A new player: a name field, which has the keyboard from the start, and OK, which makes the player (the current one
-- from then on) and closes the dialog; an empty name or one another player has is refused, and the dialog says why
-- under the field and stays open. Escape and "cancel" make none.
local dialog = ReadFile("scripts/dialogframe.lua")

-- A typed name goes into the message as text, never as markup.
local function Plain(text) return (text:gsub("[<\\]", "\\%0")) end

dialog.Frame("newplayer", 440, 220, {
  dialog.Title { name = "title", label = "NEWPLAYER_TITLE", y = 12, h = 36 },
  -- Wide enough for the longest name it takes in the widest letters: an edit does not scroll.
  Bitmap { name = "field", x = 60, y = 60, image = "pictures/ui/field_long.png" },
  TextEdit { name = "playername", x = 66, y = 62, w = 308, h = 24, length = 16, ignore = "<>",
             flags = kVAlignCenter },
  Text { name = "refusal", label = "#", x = 20, y = 90, w = 400, h = 64, flags = kHAlignCenter + kVAlignCenter,
         font = { "__DEFAULT", 16, dialog.cream } },
  dialog.Button { name = "ok", label = "NEWPLAYER_OK", default = true, x = 48, y = kMax - 60,
                  command = function()
                    local name = GetLabel("playername")
                    local refusal
                    if name == "" then
                      refusal = GetString("NEWPLAYER_EMPTY")
                    elseif IsNameInUse(name) then
                      refusal = GetString("NEWPLAYER_TAKEN", Plain(name))
                    end
                    if refusal then
                      SetLabel("refusal", refusal)
                      SetWindowVisible("refusal", true)
                      return
                    end
                    CreateNewUser(name)
                    CloseWindow("ok")
                  end },
  dialog.Button { name = "cancel", label = "NEWPLAYER_CANCEL", close = true, cancel = true, x = kMax - 144,
                  y = kMax - 60 },
})
SetWindowVisible("refusal", false)
SetFocus("playername")
