-- What the hints of chapter 1's own scenes (12 to 14) share, loaded by a scene's start into the state its logic runs
-- in. A hint points at the first shown picture the logic asks logicImageClick about, so each scene asks first about
-- what may be taken, then names the next thing to use or open (hintAt), and last the way to a scene where something
-- is left. For that the pump room (13) and the bubble works (14) keep, as the player's values, how many of their
-- pictures still wait in each group ("c1_<group><scene>") and that they were seen ("c1_seen<scene>"): "free" ones
-- are taken at any time, "lamps" once the box of scene 11 asks for them and the tutorial is over, "pipes" once the
-- engine asks for them.

-- A hint target only: in a hint search the picture is where the hint may point; a click on it does nothing here.
function hintAt(picture)
  logicImageClick(picture)
end

function lampsWanted()
  return logicTaskExist("tlamp11") and actionGetGlobal("tutor") >= 6
end

function pipesWanted()
  return logicTaskExist("tengine02")
end

-- Keeps the scene's counts of the groups' pictures still shown and that it was seen. It writes only what changed,
-- so it may run on every event.
function keepLeft(scene, groups)
  for _, group in ipairs({ "free", "lamps", "pipes" }) do
    if groups[group] then
      local left = 0
      for _, picture in ipairs(groups[group]) do
        if logicImageVisible(picture) then left = left + 1 end
      end
      local key = "c1_" .. group .. scene
      if actionGetGlobal(key) ~= left then actionSetGlobal(key, left) end
    end
  end
  if actionGetGlobal("c1_seen" .. scene) == 0 then actionSetGlobal("c1_seen" .. scene, 1) end
end

-- Whether scene "13" or "14" holds something to do now: a picture to take, the photograph to put together, the
-- bubbles to catch. A scene not yet seen does.
function workLeftIn(scene)
  if actionGetGlobal("c1_seen" .. scene) == 0 then return true end
  local function left(group)
    return actionGetGlobal("c1_" .. group .. scene) > 0
  end
  if left("free") or (left("lamps") and lampsWanted()) or (left("pipes") and pipesWanted()) then return true end
  if scene == "13" then return actionGetGlobal("c1_photo") == 0 end
  return logicTaskExist("tengine02") and actionGetGlobal("c1_bubbles") == 0
end
