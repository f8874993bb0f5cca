-- The door leads back to the hall.
if logicSectorClick("_exit") then
  actionChangeLevel("t2", 0, 768)
end
