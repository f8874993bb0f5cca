-- The bonus opens as the scene starts. Built by a scene change, the scene is not yet the one shown: the bonus waits
-- for the slide to end and then moves this scene's pictures, not those of the scene that slid out.
actionMgFinal("bonus01", "b01", 3000)

function minigameFinished(name)
  if name == "bonus01" then actionSetGlobal("t5_bonus", actionGetGlobal("t5_bonus") + 1) end
end
