-- The game's main loop until the main menu exists: the sample dialog, with a click at start-up, until OK, its close
-- box, Enter (outside the name field) or Escape closes it; after OK the game window plays from scene 12 until it
-- returns to the menu; then the game quits.
return function()
  PlaySound("sounds/click.ogg?group=0?inmemory")
  local result = DoModal("scripts/sample.lua")
  -- Told to the game state, where a walk reads it.
  SetState("sampledialog", tostring(result))
  DebugOut("The sample dialog closed with " .. tostring(result) .. ".")
  if result == "ok" then DoModal("scripts/game.lua") end
  PostMessage(CreateNamedMessage(kQuitNow, ""))
end
