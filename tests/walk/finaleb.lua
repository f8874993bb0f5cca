-- The finale, second part, in a second process on finale.lua's player, who is still in the gallery: its rows 2, 3
-- and 5 of buttons, each replayed puzzle solved through its solver, the way back to scene 61 and the game's end,
-- whose state is saved as "end".
-- Presses a gallery button and plays the puzzle it replays: pressed for 100 ms, the puzzle open once its pictures
-- have loaded and the button up again, then the solver through the mouse (no limit: free play, closed by its close
-- button), the scene as before.
local function Replay(button, name, class, limit)
  ClickOn(button)
  Expect(Visible(button .. "_click") and not Visible(button), button .. " shows pressed")
  Until(function() return Minigame() ~= nil end, 60, "the puzzle of " .. button)
  local opened, openedClass = Minigame()
  Expect(opened == name and openedClass == class, button .. " replays " .. tostring(opened) .. " " ..
         tostring(openedClass))
  Expect(Visible(button) and not Visible(button .. "_click"), button .. " is up again")
  Ticks(5)
  Shot(name)
  if limit then
    Solve(limit)
  else
    -- The big frame's close button.
    Click(924, 44)
    Until(function() return Minigame() == nil end, 10, "free play to close")
  end
  Idle()
end

Until(function() return Scene() == "62" end, 500, "scene 62")
Idle()
Shot("continued")
Expect(Visible("mg11") and not Visible("mg11_click"), "the gallery's buttons are up")
Expect(Flag("FinRadio") == 0 and not HasTask("pazzle"), "the finale's state outlived the quit")

for _, replay in ipairs({
  { "mg21", "24photo", "MinigamePhotoSqrt", 800 }, { "mg22", "22samo", "MinigamePhotoExt", 20 },
  { "mg23", "42romb", "MinigameRomb", 80 }, { "mg24", "41wt", "MinigameWt", 30 },
  { "mg25", "43photo", "MinigamePhoto", 40 }, { "mg31", "43path", "MinigamePath", 20 },
  { "mg32", "11train", "MinigamePhotoExt", 20 }, { "mg33", "34zx", "MinigameZX2", 1600 },
  { "mg34", "11lamp", "MinigameRot", 80 }, { "mg35", "51kran", "MinigameKran", 20 },
  { "mg51", "21water", "MinigameWater", 120 }, { "mg52", "23circle", "MinigameCircle", 400 },
  { "mg53", "34rot", "MinigameRot2", 120 }, { "mg54", "44pento", "MinigamePento", 30 },
  { "mg55", "13photo", "MinigamePhoto", 40 },
}) do
  Replay(replay[1], replay[2], replay[3], replay[4])
end
Expect(Flag("FinRadio") == 0 and not HasTask("pazzle"), "the replays changed no value")
Shot("replayed")

ClickOn("_61")
Expect(Scene() == "61", "the way left leads back to scene 61")
Idle()
Expect(HintOn("radio2"), "the hint points at the radio again")
Shot("end")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
Expect(Log("refused") == nil, "no puzzle or scene change was refused: " .. tostring(Log("refused")))
SaveState("end")
Quit()
