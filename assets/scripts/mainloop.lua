-- The game's main loop: until the game window arrives it shows the sample dialog, with a click at start-up, until
-- OK, its close box, Enter (outside the name field) or Escape closes it, then quits.
return function()
  PlaySound("sounds/click.ogg?group=0?inmemory")
  local result = DoModal("scripts/sample.lua")
  -- Told to the game state, where a walk reads it.
  SetState("sampledialog", tostring(result))
  DebugOut("The sample dialog closed with " .. tostring(result) .. ".")
  PostMessage(CreateNamedMessage(kQuitNow, ""))
end
