-- The player choice: one toggle per player (up to ten), "ok" makes the chosen one current, "new" asks the main loop
-- for a new player, "delete" removes the chosen one with the progress and scores, once the question after it is
-- answered "yes"; Escape and "cancel" change nothing.
local ui = "pictures/ui/"
local dialog = ReadFile("scripts/dialogframe.lua")
local cream = Color(240, 230, 200)
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }
local radio = { ui .. "radio_off.png", ui .. "radio_on.png", ui .. "radio_off_over.png", ui .. "radio_on_over.png" }

function UpdatePlayerChoices(count, current, names)
  for i = 0, 9 do
    local name = names[i + 1]
    SetWindowVisible("button" .. i, name ~= nil)
    if name then SetLabel("button" .. i, name) end
    SetButtonToggleState("button" .. i, i == current)
  end
end

local page = {
  name = "chooser", x = kCenter, y = kCenter, w = 420, h = 460,
  dialog.Panel(),
  Text { name = "title", label = "PLAYER_TITLE", x = 0, y = 8, w = kMax, h = 36,
         flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 22, cream } },
  BeginGroup(),
}
for i = 0, 9 do
  -- As wide as the panel allows: the longest name the new-player field takes shows whole.
  table.insert(page, Button { name = "button" .. i, type = kRadio, x = 40, y = 52 + i * 30, w = 340, label = "",
                              labelx = 30, graphics = radio, sound = "sounds/click.ogg" })
end
table.insert(page, Button { name = "ok", label = "PLAYER_OK", close = true, default = true, x = 20, y = kMax - 56,
                            graphics = button, sound = "sounds/click.ogg",
                            command = function()
                              local chosen = GetCurrentSelectedUser()
                              if chosen >= 0 then SetCurrentUser(chosen) end
                            end })
table.insert(page, Button { name = "new", label = "PLAYER_NEW", close = true, x = 150, y = kMax - 56,
                            graphics = button, sound = "sounds/click.ogg" })
table.insert(page, Button { name = "delete", label = "PLAYER_DELETE", x = 280, y = kMax - 100,
                            graphics = button, sound = "sounds/click.ogg",
                            command = function()
                              local chosen = GetCurrentSelectedUser()
                              if chosen < 0 then return end
                              gDeletePlayerName = GetSelectedPlayerName()
                              local answer = DoModal("scripts/deleteplayer.lua")
                              gDeletePlayerName = nil
                              if answer == "yes" then
                                DeleteUser(chosen)
                                SetPlayerChoices()
                              end
                            end })
table.insert(page, Button { name = "cancel", label = "PLAYER_CANCEL", close = true, cancel = true, x = 280,
                            y = kMax - 56, graphics = button, sound = "sounds/click.ogg" })
MakeDialog { SetStyle { font = { "__DEFAULT", 18, cream } }, ChoosePlayerWindow(page) }
