-- The game's main loop until the main menu exists: the game window plays from the player's scene (scene 12 the first
-- time) until it returns to the menu. With the option sample=1 it shows the sample dialog instead, with a click at
-- start-up, until OK, its close box, Enter (outside the name field) or Escape closes it. Then the game quits.
return function()
  if GetConfig("sample", "") == "1" then
    PlaySound("sounds/click.ogg?group=0?inmemory")
    local result = DoModal("scripts/sample.lua")
    -- Told to the game state, where a walk reads it.
    SetState("sampledialog", tostring(result))
    DebugOut("The sample dialog closed with " .. tostring(result) .. ".")
  else
    DoModal("scripts/game.lua")
  end
  PostMessage(CreateNamedMessage(kQuitNow, ""))
end
