-- Chapter 2, second part, in a second process on chapter2.lua's player (the game window alone, as chapter 1's
-- second part): back in scene 22, the three fuses power the panel and the indicator panel opens the door to scene
-- 21; there the signal sequence switches the monitor on, the valve lets the pipe flow open, and the ship game on the
-- monitor ends the chapter with "31" as the next scene, its 25 pieces collected and chapter 2's stage of the board
-- pending.
Until(function() return Scene() == "22" end, 500, "scene 22, where the player left off")
Idle()
Shot("continued")
Expect(Count("fuse21") == 3 and Count("valve21") == 1, "the fuses and the valve outlived the quit")
Expect(Flag("c2_samo") == 1 and Visible("samo") and not Visible("valve21"), "the scene is as the player left it")

ClickOn("_panel")
Expect(Minigame() == nil and Visible("msg_takefuse21"),
       "the panel without its fuses opens nothing and says to take the three from the panel")
-- A wrong use first: the valve on the panel, which it does not fit. The scene says so with its refusal sound.
local refusals = Heard("sfxC2NoUse")
UseItem("valve21", "_panel")
Idle()
Expect(Visible("msg_nouse") and Heard("sfxC2NoUse") == refusals + 1 and Count("valve21") == 1,
       "the panel refuses the valve")
UseItem("fuse21", "_panel")
Idle()
Expect(Flag("c2_panel") == 1 and Visible("paneldone") and not HasTask("tfuse22"), "the fuses power the panel")
Expect(Visible("msg_panel"), "the panel says it took the fuses")
Expect(HintOn("paneldone"), "the hint points at the powered panel")
ClickOn("_panel")
local name, class = Minigame()
Expect(name == "22ads" and class == "MinigameAds", "the panel opens the indicator panel: " .. tostring(name))
Ticks(5)
Shot("indicators")
-- A wrong button: the first one switches the third and seventh indicators on but the fifth off again; the panel
-- sounds the press and stays unsolved.
local presses = Heard("sfxMgAds")
ClickIn("b01")
Ticks(12)
Expect(Heard("sfxMgAds") == presses + 1 and not PuzzleDone(), "an indicator is off after the wrong button")
Solve(200)
Idle()
Expect(Flag("c2_ads") == 1 and Visible("door21done"), "every indicator lit opened the door to scene 21")
Expect(HintOn("door21done"), "the hint points at the open door to the signal room")
ClickOn("_door21")
Expect(Scene() == "21", "the door leads to scene 21")
Idle()
Shot("scene21")

for n = 20, 25 do ClickOn(string.format("pazzle%02d", n)) end
Idle()
Expect(Count("pazzle") == 25, "the chapter's 25 pieces are in the panel: " .. Count("pazzle"))
Expect(HintOn("signal"), "with the room's pieces taken the hint points at the signal post")
ClickOn("_monitor")
Expect(Minigame() == nil and Visible("msg_monitor"), "the monitor waits for the signal and the pipes, and says so")
ClickOn("_pipes")
Expect(Minigame() == nil and Visible("msg_takevalve21"),
       "the pipes wait for their valve and say to take it from the panel")
ClickOn("_signal")
name, class = Minigame()
Expect(name == "21chain" and class == "MinigameChain", "the signal post opens the signal sequence: " .. tostring(name))
Ticks(5)
Shot("signals")
-- A wrong stick: at the player's first turn the first stick twice. No two signals in a row are the same, so one of
-- the two presses is wrong: the error sounds once and the sequence starts over without a lamp.
local waits = Heard("sfxMgChainWhait")
Until(function() return Heard("sfxMgChainWhait") > waits end, 400, "the player's turn")
local errors = Heard("sfxMgChainError")
ClickIn("stick1")
ClickIn("stick1")
Expect(Heard("sfxMgChainError") == errors + 1 and not PuzzleDone(), "the wrong stick is answered with the error")
Solve(1000)
Idle()
Expect(Flag("c2_chain") == 1 and Visible("monitordone"), "the signals switched the monitor on")
Expect(HintOn("pipes"), "with the valve in the panel the hint points at the pipes")
UseItem("valve21", "_pipes")
Idle()
Expect(Flag("c2_valve") == 1 and Visible("valvefit") and not HasTask("tvalve21"), "the valve sits on the pipes")
Expect(Visible("msg_valve"), "the scene says where the valve went")
Expect(HintOn("pipes"), "the hint points at the pipes, which open the flow now")
ClickOn("_pipes")
name, class = Minigame()
Expect(name == "21water" and class == "MinigameWater", "the pipes open the pipe flow: " .. tostring(name))
Ticks(5)
Shot("pipes")
-- A wrong turn: the top left elbow turned a quarter. The tile turns and sounds, and the water still leaks.
local turned = Heard("sfxMgWater")
Click(228, 140)
Ticks(5)
Expect(Heard("sfxMgWater") == turned + 1 and not PuzzleDone(), "the water still leaks after the wrong turn")
Solve(400)
Idle()
Expect(Flag("c2_water") == 1, "the water reached the outlet")
Expect(HintOn("monitordone"), "the hint points at the monitor, which opens the ship game now")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))

ClickOn("_monitor")
name, class = Minigame()
Expect(name == "21zx" and class == "MinigameZX", "the monitor opens the ship game: " .. tostring(name))
Ticks(5)
Shot("ship")
-- The crash: once the ship runs, it is steered up into the wall at the monitor's edge. The ship crashes with its
-- sound, the course starts again from its countdown, and the ship is then played to the end.
local starts = Heard("sfxMgZxStart")
Until(function() return Heard("sfxMgZxStart") >= starts + 3 end, 300, "the countdown")
Ticks(60)
local crashes = Heard("sfxMgZxCrash")
for _ = 1, 8 do
  if Heard("sfxMgZxCrash") > crashes then break end
  ClickIn("bup")
end
Expect(Heard("sfxMgZxCrash") == crashes + 1 and not PuzzleDone(), "the ship crashed into the wall")
starts = Heard("sfxMgZxStart")
Until(function() return Heard("sfxMgZxStart") > starts end, 200, "the countdown after the crash")
Expect(not PuzzleDone(), "the course starts over")
Solve(2000)
Expect(Flag("Part2Finish") == 1 and Flag("c2_zx") == 1, "the chapter is finished")
Until(function() return Minigame() == nil end, 50, "the ship game to close")
Expect(Value("NextLevel") == "31", "the next scene is 31: " .. tostring(Value("NextLevel")))
Expect(Value("menuPuzzle") == "1" and Value("menuPuzzlePending") == "1", "chapter 2's stage of the board is pending")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
SaveState("chapter3")
Quit()
