-- The game's main loop: shows the sample dialog until OK, its close box, Enter (outside the name field) or Escape
-- closes it, then quits.
return function()
  local result = DoModal("scripts/sample.lua")
  -- Told to the game state, where a walk reads it.
  SetState("sampledialog", tostring(result))
  DebugOut("The sample dialog closed with " .. tostring(result) .. ".")
  PostMessage(CreateNamedMessage(kQuitNow, ""))
end
