-- What the hints of our own scenes share, loaded by a scene's start into the state its logic runs in. A hint points
-- at the first shown picture the logic asks logicImageClick about, so each scene asks first about what may be taken,
-- then names the next thing to use or open (hintAt), and last the way to a scene where something is left
-- (workLeftIn). For that a scene keeps, as the player's values, how many of its pictures still wait in each group
-- ("c<chapter>_<group><scene>", so "c1_free13") and that it was seen ("c<chapter>_seen<scene>"). A chapter's script
-- names when a group's pictures may be taken (takenWhen; "free" ones at any time) and what else each scene holds to
-- do (workIn).
local groupTaken = {
  free = function()
    return true
  end,
}
local sceneWork = {}

-- A hint target only: in a hint search the picture is where the hint may point; a click on it does nothing here.
function hintAt(picture)
  logicImageClick(picture)
end

-- A scene's pictures free to take: its own things followed by its picture pieces, in a new list.
function withPieces(things, pieces)
  local all = {}
  for _, name in ipairs(things) do all[#all + 1] = name end
  for _, name in ipairs(pieces) do all[#all + 1] = name end
  return all
end

function takenWhen(group, rule)
  groupTaken[group] = rule
end

-- rule: whether the scene holds something to do beyond its pictures to take.
function workIn(scene, rule)
  sceneWork[scene] = rule
end

local function valueKey(what, scene)
  return "c" .. scene:sub(1, 1) .. "_" .. what .. scene
end

-- A table's keys in their order: a table's own order may differ from one run of the program to the next.
local function sortedKeys(t)
  local keys = {}
  for key in pairs(t) do keys[#keys + 1] = key end
  table.sort(keys)
  return keys
end

-- Keeps the scene's counts of the groups' pictures still shown and that it was seen. It writes only what changed,
-- so it may run on every event; the groups go in the order of their names.
function keepLeft(scene, groups)
  for _, group in ipairs(sortedKeys(groups)) do
    local left = 0
    for _, picture in ipairs(groups[group]) do
      if logicImageVisible(picture) then left = left + 1 end
    end
    local key = valueKey(group, scene)
    if actionGetGlobal(key) ~= left then actionSetGlobal(key, left) end
  end
  local seen = valueKey("seen", scene)
  if actionGetGlobal(seen) == 0 then actionSetGlobal(seen, 1) end
end

-- Whether the scene holds something to do now: a picture to take, or what its chapter names. A scene not yet seen
-- does.
function workLeftIn(scene)
  if actionGetGlobal(valueKey("seen", scene)) == 0 then return true end
  for _, group in ipairs(sortedKeys(groupTaken)) do
    if actionGetGlobal(valueKey(group, scene)) > 0 and groupTaken[group]() then return true end
  end
  local rule = sceneWork[scene]
  return rule ~= nil and rule()
end
