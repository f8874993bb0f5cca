-- Scene changes whose next scene acts as it starts, met as a player meets them. From the hall t2 the left door
-- leads into t3, whose start opens the test lock: the lock waits for the slide and then, once its pictures have
-- loaded, opens over t3, and the walk solves it through the mouse. Back in the hall the right door leads into t4, whose start asks at once for a change
-- back to the hall: that change is refused with a log line, the slide into t4 runs on, and t4 stays the scene, shown
-- with its own pictures, which its start went on to change. Last the lower door leads into t5, whose start opens the
-- bonus: it too waits for the slide, then carries t5's pictures (never the hall's, which go as the slide ends) to
-- its timed end.
Begin { CurLevel = "t2" }
Until(function() return Scene() == "t2" end, 500, "scene t2")
Idle()
Shot("hall")

ExpectLog('puzzle "testlock" opens when the slide to its scene ends', function() ClickOn("_doora") end)
Expect(Scene() == "t3", "the left door leads to scene t3")
local openWhileSliding = false
Until(function()
  if Minigame() then openWhileSliding = true end
  return _Idle()
end, 200, "the slide into t3 to end")
Expect(not openWhileSliding, "no puzzle opened while scene t3 slid in")
Until(function() return Minigame() ~= nil end, 60, "the lock to open after the slide")
local name, class = Minigame()
Expect(name == "testlock" and class == "MinigameTestLock", "t3's start opened the test lock: " .. tostring(name))
Ticks(5)
Shot("lock")
Expect(Solve(20) == 2, "the lock took two presses")
Idle()
Expect(Flag("t3_solved") == 1, "scene t3 heard of the solved lock once, not " .. Flag("t3_solved") .. " times")
Expect(Scene() == "t3" and Value("CurLevel") == "t3", "the player is in scene t3")
Probe("exit")

ClickOn("_exit")
Idle()
Expect(Scene() == "t2", "t3's door leads back to the hall")

ExpectLog('change to scene "t2" refused while another change runs', function() ClickOn("_doorb") end)
Expect(Scene() == "t4", "the right door leads to scene t4")
Ticks(20)
Shot("sliding")
Idle()
Expect(Scene() == "t4" and Value("CurLevel") == "t4", "the refused change left the player in scene t4")
Expect(Visible("sign"), "t4's start showed the sign in its own pictures")
Expect(Minigame() == nil, "no puzzle is open")
Probe("sign")
Probe("exit")
Shot("t4")
Ticks(10)
Expect(Scene() == "t4", "scene t4 stays")

-- The refused change left nothing waiting: t4's door starts the next change at the click.
ClickOn("_exit")
Expect(Scene() == "t2" and Value("CurLevel") == "t2", "t4's door leads back to the hall")
Idle()

ExpectLog('puzzle "bonus01" opens when the slide to its scene ends', function() ClickOn("_doorc") end)
Expect(Scene() == "t5", "the lower door leads to scene t5")
openWhileSliding = false
Until(function()
  if Minigame() then openWhileSliding = true end
  return _Idle()
end, 200, "the slide into t5 to end")
Expect(not openWhileSliding, "no puzzle opened while scene t5 slid in")
Until(function() return Minigame() ~= nil end, 60, "the bonus to open after the slide")
Expect(Minigame() == "bonus01", "t5's start opened the bonus: " .. tostring(Minigame()))
Ticks(60)
Shot("bonus")
Until(function() return Minigame() == nil end, 400, "the bonus to run to its end")
Idle()
Expect(Flag("t5_bonus") == 1, "scene t5 heard of the bonus's end once, not " .. Flag("t5_bonus") .. " times")
Probe("exit")
ClickOn("_exit")
Idle()
Expect(Scene() == "t2" and Value("CurLevel") == "t2", "t5's door leads back to the hall")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
Quit()
