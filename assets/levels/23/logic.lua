-- Scene 23: the first fuse, the rings that open the ball rings and with them the door to scene 24, and the locked
-- door to scene 22 that the key from scene 24 opens. The fuses are counted here and in scenes 22 and 24, so that
-- the panel of scene 22 knows when all three are in.
function minigameFinished(name)
  if name == "23circle" then
    actionSetGlobal("c2_circle", 1)
    actionImageShow("door24", false)
    actionImageShow("door24done", true)
    actionSectorEnable("_door24", true)
    actionSound("sfxC2Door")
  end
end

if logicImageClick("fuse1") then
  actionImageToItem("fuse1", "fuse21")
  actionSetGlobal("c2_fuses", actionGetGlobal("c2_fuses") + 1)
end
if actionGetGlobal("c2_circle") == 0 and logicSectorClick("_rings") then
  actionSound("sfxC2Rings")
  actionMgCircle("23circle")
end
if logicSectorClick("_door24") then
  actionChangeLevel("24", 1024, 0)
end
if actionGetGlobal("c2_door22") == 0 and logicSectorItemClick("_door22", "key22") then
  actionItemDel("key22")
  actionTaskDel("tdoor22")
  actionSetGlobal("c2_door22", 1)
  actionImageShow("door22", false)
  actionImageShow("door22done", true)
  actionSound("sfxC2Lock")
end
if actionGetGlobal("c2_door22") == 1 and logicSectorClick("_door22") then
  actionChangeLevel("22", -1024, 0)
end
