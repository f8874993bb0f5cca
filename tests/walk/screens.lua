-- Every screen from the main menu, with a picture of each. The player starts where chapter 5 ended and finishes
-- the story by laying its last stage on the menu's board; the high scores then show the score the game logged, by
-- game mode, which is sent to the server through the score submission (refused for its name first, then failed by
-- the server, then sent), and the server's list by page and category. Then the player choice with the question
-- before a deletion (answered "keep"), the new-player dialog with its typing field, a switch to the first player and
-- back, the options (the sound switched off and the effects' volume dragged, kept with OK), and the other extras:
-- the credits scrolled to their end and round, the movie skipped and played to its end, the chess pieces and the
-- swarm, whose pause leads back to the menu. screens2.lua finds the options applied in a second process.

-- Whether an options switch shows its "on" picture, whose middle holds a lit tick; the "off" picture is dark there.
-- The switches' boxes stand 40 pixels into the 480-pixel options window, 24 pixels wide.
local function SwitchLooksOn(name)
  _CaptureFrame(2)
  local centreX = _WindowCentre("options")
  local _, y = _WindowCentre(name)
  local p = _Pixel(centreX - 240 + 52, y)
  local r, g, b = math.floor(p / 65536) % 256, math.floor(p / 256) % 256, p % 256
  return r + g + b > 500
end

-- Where the thumb of an options volume slider stands at this value: the sliders are 200 pixels wide, their thumb
-- 16, so its middle is 8 + 184 * value pixels into the slider.
local function SliderThumb(name, value)
  local x, y = _WindowCentre(name)
  return x - 100 + 8 + math.floor(184 * value + 0.5), y
end

BeginFrom("finale")
Begin { name = "Ada" }
Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Until(function() return _Pieces() ~= nil and #_Pieces() > 0 end, 1500, "chapter 5's loose pieces")
LayPiece()
Expect(Value("CurLevel") == "61", "the last stage leads to the finale: " .. tostring(Value("CurLevel")))
Until(MenuReady, 100, "the menu's buttons")
Shot("menu")

-- The story's score, logged by the game as the menu closes, in the high scores' table on this computer: the "Timed"
-- mode beside the story holds none, and nothing waits to be sent there.
Button("extras")
Until(function() return Window("back") end, 100, "the extras")
local score = tonumber(State("LastGameHiScore"))
Expect(score ~= nil and score >= 1000, "the finished story logged a score: " .. tostring(State("LastGameHiScore")))
Shot("extras")
Button("hiscores")
Until(function() return Window("submit") end, 100, "the high scores' submit button")
Expect(Label("gamemode") == "Story" and Label("name1") == "Ada" and Label("score1") == tostring(score) and
       Label("1") == "1." and not Window("name2"), "the story's table shows Ada's score alone")
Shot("hiscores")
Button("gamemoderight")
Expect(Label("gamemode") == "Timed" and not Window("name1") and not Window("submit"),
       "the timed mode's table is empty, with nothing to send")
Button("gamemodeleft")
Expect(Label("gamemode") == "Story" and Label("name1") == "Ada" and Window("submit"), "the story's table again")

-- The score submission, which the local server that the walk's test started (named beside the program) answers.
-- The walk waits for the server's replies between frames, so each is heard within a few frames in every run.
-- A name beyond plain letters is refused before anything is sent, and the form says why; the server's first answer
-- is an error, shown as the server wrote it, and the score still waits; sent again, the form closes and the
-- server's list congratulates.
Button("submit")
Until(function() return Window("nameedit") end, 100, "the score submission")
Expect(Label("nameedit") == "" and not Window("submittoserver"), "the form starts empty, with no send button")
Button("nameedit")
for _, c in ipairs({ "Z", "o", "ë" }) do Key(c) end
Expect(Label("nameedit") == "Zoë", "the name is typed: " .. tostring(Label("nameedit")))
Button("submittoserver")
Until(function() return Window("submiterror") end, 5, "the refusal")
Expect(string.find(Label("submiterror"), "plain letters", 1, true) and Window("cancel") and
       not Window("submitconnect"), "the form says why the name is refused: " .. tostring(Label("submiterror")))
Shot("refused")
Button("submiterrorok")
Expect(Window("nameedit") and not Window("submiterror"), "Back returns to the form")
Button("nameedit")
for _ = 1, 3 do Key("Backspace") end
for c in ("Bea"):gmatch(".") do Key(c) end
Expect(Label("nameedit") == "Bea", "the name is typed again: " .. tostring(Label("nameedit")))
Shot("submit")
Button("submittoserver")
Expect(not Window("cancel"), "no cancel while the score is on its way")
Until(function() return Window("submiterror") end, 5, "the server's error")
Expect(Label("submiterror") == "The score server is resting; try again later." and Window("cancel"),
       "the form shows the server's error: " .. tostring(Label("submiterror")))
Shot("failed")
Button("cancel")
Until(function() return Window("hiscores") and not Window("nameedit") end, 100, "the high scores after the failure")
Expect(Window("submit") and Window("eligible"), "the score was not sent and still waits")
Button("submit")
Until(function() return Window("nameedit") end, 100, "the score submission again")
Expect(Label("nameedit") == "Bea" and Window("submittoserver"), "the form keeps the name last sent under")
Button("submittoserver")
Until(function() return Window("congratulations") end, 10, "the server's list with its congratulations")
Expect(not Window("submittoserver"), "the submission form closed")
Expect(not Window("submit"), "nothing is left to send")
Shot("submitted")

-- The server's list, ten rows a page: 23 rows of the server's and Bea's. The last page shows the last five rows.
Expect(Label("global") ~= nil and Label("1") == "1." and Window("name10") and Window("scrolldown") and
       not Window("scrollup"), "the list's first page")
Expect(Label("category") == "All" and not Window("yourrank"), "the first category shows, and no rank for a score sent without an account")
Button("scrolldown")
Expect(Label("1") == "11." and Label("10") == "20." and Window("scrollup"), "the second page: " .. tostring(Label("1")))
Button("scrolldown")
Expect(Label("1") == "20." and Label("5") == "24." and not Window("name6") and not Window("scrolldown"),
       "the last page ends with the list: " .. tostring(Label("1")))
Shot("lastpage")
Button("scrollup")
Expect(Label("1") == "10." and Window("scrolldown"), "a page up: " .. tostring(Label("1")))
Button("categoryright")
Until(function() return Label("category") == "This week" and Window("name1") end, 5, "the next category's list")
Expect(Label("1") == "10.", "the next category's list stays on the page: " .. tostring(Label("1")))
Button("scrollup")
Expect(Label("1") == "1." and not Window("scrollup") and Window("scrolldown"), "back on the first page")
Button("close")
Until(function() return Window("back") end, 100, "the extras after the submission")
Button("back")
Until(MenuReady, 100, "the menu after the extras")

-- The player choice: a deletion asks first, and "keep" keeps the player; then a new player typed into its dialog.
Button("changeplayer")
Until(function() return Window("new") end, 100, "the player choice")
Shot("chooseplayer")
Button("delete")
Until(function() return Window("yes") end, 100, "the question before the deletion")
Shot("deleteplayer")
Button("no")
Until(function() return Window("new") and not Window("yes") end, 100, "the player choice again")
Expect(Value("name") == "Ada", "keeping the player keeps her: " .. tostring(Value("name")))
Button("new")
Until(function() return Window("playername") end, 100, "the new-player dialog")
Button("playername")
for c in ("Bea"):gmatch(".") do Key(c) end
Shot("newplayer")
Button("ok")
Until(MenuReady, 200, "the menu after the new player")
Expect(Value("name") == "Bea", "the new player is current, not " .. tostring(Value("name")))

-- Two players, each with his own progress: Bea's is new, Ada's the finished story. The player choice switches to
-- Ada and back to Bea; the menu's buttons follow the current player.
local function HasProgress()
  return Value("CurLevel") ~= nil or Value("menuPuzzle") ~= nil or Value("logicScript_PlayerInGame") ~= nil
end
Until(function() return Window("gamemode2") end, 5, "a new game for Bea")
Expect(not HasProgress() and not Window("continue"), "Bea starts with no progress")
local function ChoosePlayer(button, who)
  Button("changeplayer")
  Until(function() return Window("new") end, 100, "the player choice")
  Expect(Window("button0") and Window("button1") and not Window("button2"), "the choice offers the two players")
  Button(button)
  Button("ok")
  Until(MenuReady, 200, "the menu after choosing " .. who)
  Expect(Value("name") == who, who .. " is current, not " .. tostring(Value("name")))
end
ChoosePlayer("button0", "Ada")
Until(function() return Window("continue") end, 5, "Ada's game to continue")
Expect(Value("CurLevel") == "61" and Value("menuPuzzle") == "5" and not Window("gamemode2"),
       "Ada's progress is hers: " .. tostring((Value("CurLevel"))) .. ", stage " .. tostring((Value("menuPuzzle"))))
Shot("choseada")
ChoosePlayer("button1", "Bea")
Until(function() return Window("gamemode2") end, 5, "a new game for Bea again")
Expect(not HasProgress() and not Window("continue"), "Bea's progress is still new")

-- The options: the sound switch starts off; it is turned on, the effects' slider is dragged from three quarters down
-- to a quarter, and both are kept with OK.
Button("options")
Until(function() return Window("mutebox") end, 100, "the options")
Expect(SwitchLooksOn("mutebox") == false, "the sound starts on")
Button("mutebox")
Expect(Value("soundlevel") == "750", "the effects start at three quarters")
local x0, y = SliderThumb("sfxlevelslider", 0.75)
local x1 = SliderThumb("sfxlevelslider", 0.25)
Drag(x0, y, x1, y, 6)
Expect(Value("soundlevel") == "750", "the slider keeps nothing before OK")
Shot("options")
Button("ok")
Until(MenuReady, 100, "the menu after the options")
Expect(Value("soundoff") == "1", "OK keeps the sound switched off")
Expect(Value("soundlevel") == "250", "OK keeps the effects at a quarter: " .. tostring((Value("soundlevel"))))

-- The other extras, each screen and back.
Button("extras")
Until(function() return Window("back") end, 100, "the extras")

-- The credits: their text waits 1.5 s from the first frame that shows them, then scrolls up out of the window in
-- 30 s and starts again from the top. What a frame of them shows: a fingerprint of the credits' window and how many
-- of its pixels are lit by the text (cream, every third pixel each way).
local function CreditsPicture()
  _CaptureFrame(2)
  local cx, cy = _WindowCentre("credits")
  local mark, lit = 0, 0
  for y = cy - 210, cy + 207, 3 do
    for x = cx - 300, cx + 297, 3 do
      local p = _Pixel(x, y)
      mark = (mark * 31 + p) % 2147483647
      if math.floor(p / 65536) % 256 + math.floor(p / 256) % 256 + p % 256 > 600 then lit = lit + 1 end
    end
  end
  _Trace("credits " .. mark .. " " .. lit)
  return mark, lit
end
Button("credits")
Until(function() return Window("creditsframe") end, 100, "the credits")
local first, firstLit = CreditsPicture()
Expect(firstLit > 0, "the credits show their text")
Ticks(30)
Shot("credits")
Expect(CreditsPicture() == first, "the credits wait before they scroll")
Ticks(100)
local scrolled, scrolledLit = CreditsPicture()
Expect(scrolled ~= first and scrolledLit > 0, "the credits scroll")
Ticks(1420)
local _, endLit = CreditsPicture()
Expect(endLit == 0, "at the end every credit has scrolled out of the window: " .. endLit)
Ticks(20)
Expect(CreditsPicture() == first, "the credits start again from the top")
Button("close")
Until(function() return Window("back") end, 100, "the extras after the credits")

local screens = {
  { "movie", "movieframe", "skip" },
  { "chesspiece", "chessframe", "close" },
}
for _, s in ipairs(screens) do
  local button, window, close = s[1], s[2], s[3]
  Button(button)
  Until(function() return Window(window) end, 100, "the " .. button .. " screen")
  Ticks(30)
  Shot(button)
  Button(close)
  Until(function() return Window("back") end, 100, "the extras after " .. button)
end
-- The movie played to its end goes on to the menu, past the extras that opened it.
Button("movie")
Until(function() return Window("movieframe") end, 100, "the movie")
Until(function() return not Window("movieframe") end, 400, "the movie's end")
Until(MenuReady, 100, "the menu after the movie's end")
Expect(not Window("back"), "the movie's end closed the extras too")
Button("extras")
Until(function() return Window("back") end, 100, "the extras again")

-- The swarm: Escape pauses it, and the pause's "Main menu" leads to the menu.
Button("swarm")
Until(function() return Window("swarmframe") end, 100, "the swarm screen")
Ticks(30)
Shot("swarm")
Key("Escape")
Until(function() return Window("continue") end, 100, "the swarm's pause")
Shot("swarmpause")
Button("menu")
Until(MenuReady, 200, "the menu from the swarm's pause")
Expect(Log("Lua error") == nil and Log("command failed") == nil, "the pause's way to the menu raised no error: " ..
       tostring(Log("command failed") or Log("Lua error")))
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
Quit()
