-- The hall's doors lead into the three test scenes.
if logicSectorClick("_doora") then
  actionChangeLevel("t3", -1024, 0)
end
if logicSectorClick("_doorb") then
  actionChangeLevel("t4", 1024, 0)
end
if logicSectorClick("_doorc") then
  actionChangeLevel("t5", 0, -768)
end
