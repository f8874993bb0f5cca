-- The test lock opens as the scene starts, each time. Built by a scene change, the scene is not yet the one shown:
-- the lock waits for the slide to end and opens over this scene.
actionMgTestLock("testlock")

function minigameFinished(name)
  if name == "testlock" then actionSetGlobal("t3_solved", actionGetGlobal("t3_solved") + 1) end
end
