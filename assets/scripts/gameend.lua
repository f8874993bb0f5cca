-- The end of the story. The game is finished once the last chapter's stage is laid on the menu's board, which
-- makes the finale (scene 61, with the gallery 62 beyond it) the player's scene. The first time the main loop finds
-- a player there, it logs the player's score and medals for the high-score table, by this rule:
--   the score: 50,000 points, less 100 for each whole minute of play, never below 1,000;
--   the first medal ("the story told"): always; holding it marks the story's score as logged;
--   the second medal ("the story told briskly", one per game mode): for a story finished within two hours of play.
local kFinale = { ["61"] = true, ["62"] = true }
local kStoryMedal = GetVTMedalName(0)
local kBriskMinutes = 120

local function HoldsStoryMedal()
  for i = 0, NumEarnedMedals() - 1 do
    if GetMedalName(i) == kStoryMedal then return true end
  end
  return false
end

-- Logs the score when the current player has just finished the story; true when it did.
return function()
  if GetNumUsers() == 0 or not kFinale[GetPlayerScene()] or HoldsStoryMedal() then return false end
  local seconds = GetPlayTime()
  local minutes = (seconds - seconds % 60) / 60
  local score = 50000 - 100 * minutes
  if score < 1000 then score = 1000 end
  LogHighScore(score, true, minutes < kBriskMinutes)
  DebugOut("The story is finished after " .. minutes .. " minutes of play: a score of " .. score .. ".")
  return true
end
