-- The game's main loop until the main menu exists. With the option play=1 the game window plays from the player's
-- scene (scene 12 the first time) until it returns to the menu. Otherwise it shows the sample dialog, with a click
-- at start-up, until OK, its close box, Enter (outside the name field) or Escape closes it. Then the game quits.
return function()
  if GetConfig("play", "") == "1" then
    DoModal("scripts/game.lua")
  else
    PlaySound("sounds/click.ogg?group=0?inmemory")
    local result = DoModal("scripts/sample.lua")
    -- Told to the game state, where a walk reads it.
    SetState("sampledialog", tostring(result))
    DebugOut("The sample dialog closed with " .. tostring(result) .. ".")
  end
  PostMessage(CreateNamedMessage(kQuitNow, ""))
end
