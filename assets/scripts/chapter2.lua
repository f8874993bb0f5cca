-- What chapter 2's scenes (21 to 24) tell the shared hint rules (scripts/scenehints.lua, loaded first): all their
-- pictures are taken at any time, and beyond them the signal room (21) holds the signals, the pipes and the ship
-- until the chapter ends; the control room (22) the torn picture, the panel once the three fuses are taken and then
-- its indicators; the ring hall (23) the rings and the locked door once the key is taken ("c2_haskey"); the gallery
-- (24) its sliding picture.
workIn("21", function()
  return actionGetGlobal("c2_zx") == 0
end)
workIn("22", function()
  if actionGetGlobal("c2_samo") == 0 then return true end
  if actionGetGlobal("c2_panel") == 0 then return actionGetGlobal("c2_fuses") >= 3 end
  return actionGetGlobal("c2_ads") == 0
end)
workIn("23", function()
  return actionGetGlobal("c2_circle") == 0 or (actionGetGlobal("c2_door22") == 0 and actionGetGlobal("c2_haskey") == 1)
end)
workIn("24", function()
  return actionGetGlobal("c2_photo") == 0
end)
