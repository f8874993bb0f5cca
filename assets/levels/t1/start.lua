-- The test scene's task asks for the medal the lock hands out.
if actionGetGlobal("t1_solved") == 0 and not logicTaskExist("t1medal") then
  actionTaskAdd("t1medal", "medal", 1, "", 0)
end

function minigameFinished(name)
  if name == "testlock" then
    actionSetGlobal("t1_solved", actionGetGlobal("t1_solved") + 1)
    actionItemAdd("medal")
  end
end
