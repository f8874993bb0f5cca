-- The hall's doors lead into the two test scenes.
if logicSectorClick("_doora") then
  actionChangeLevel("t3", -1024, 0)
end
if logicSectorClick("_doorb") then
  actionChangeLevel("t4", 1024, 0)
end
