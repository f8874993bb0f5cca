-- The game's main loop: shows the sample dialog until its close box, Escape or Enter closes it, then quits.
return function()
  local id = PushModal("scripts/sample.lua")
  ReadFile("scripts/sample.lua")
  DoFitToChildren()
  while true do
    local m = WaitForMessage()
    if m and ((m.type == kButtonPress and m.name == "close") or m.type == kDefaultAction) then break end
  end
  PopModal(id)
  PostMessage(CreateNamedMessage(kQuitNow, ""))
end
