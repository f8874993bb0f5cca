-- The high scores: the local table of the game mode, or a server list by category and page. The window fills the
-- rows and shows the parts of its state; UpdateButtons shows the buttons that state offers. "submit" opens the
-- score submission and hands its outcome back through SubmissionDone.
local ui = "pictures/ui/"
local dialog = ReadFile("scripts/dialogframe.lua")
local cream = Color(240, 230, 200)
local gold = Color(230, 190, 90)
-- Wide buttons: "Everywhere" and "This computer" do not fit the plain one.
local button = { ui .. "button_wide.png", ui .. "button_wide_down.png", ui .. "button_wide_over.png" }
-- Arrows pointing right and up; flipped, left and down.
local across = { ui .. "arrow_right.png", ui .. "arrow_right_down.png", ui .. "arrow_right_over.png" }
local upward = { ui .. "arrow_up.png", ui .. "arrow_up_down.png", ui .. "arrow_up_over.png" }
local kLocal, kServerList, kFailed = 0, 4, 5

local function Row(i)
  local y = 70 + (i - 1) * 34
  return Window {
    name = "row" .. i, x = 10, y = y, w = 420, h = 32,
    Text { name = tostring(i), label = "#", x = 0, y = 0, w = 40, h = 32, flags = kHAlignRight + kVAlignCenter },
    Bitmap { name = "p1_" .. i, x = 48, y = 8, image = ui .. "check_on.png" },
    Text { name = "name" .. i, label = "#", x = 76, y = 0, w = 240, h = 32, flags = kVAlignCenter,
           font = { "__DEFAULT", 20, cream } },
    Text { name = "score" .. i, label = "#", x = 310, y = 0, w = 100, h = 32, flags = kHAlignRight + kVAlignCenter,
           font = { "__DEFAULT", 20, gold } },
  }
end

function UpdateButtons()
  local state = HSGetState()
  local localOnly = IsEnabled("hiscorelocal")
  SetWindowVisible("view", not localOnly and (state == kLocal or state == kFailed))
  SetWindowVisible("viewlocal", state ~= kLocal)
  SetWindowVisible("categoryleft", not localOnly and state == kServerList)
  SetWindowVisible("categoryright", not localOnly and state == kServerList)
  SetWindowVisible("submit", not localOnly and EligibleScoreAvailable())
  SetWindowVisible("privacy", not localOnly)
end

local function Submit()
  local outcome = DoModal("scripts/submit.lua")
  if outcome == "qualified" or outcome == "success" then SubmissionDone(outcome == "qualified") end
end

local rows = {}
for i = 1, 10 do rows[i] = Row(i) end

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  HiscoreWindow {
    name = "hiscores", x = kCenter, y = kCenter, w = 800, h = 560,
    dialog.Panel(),
    Text { name = "title", label = "HISCORE_TITLE", x = 0, y = 8, w = kMax, h = 40,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 26, cream } },
    Window {
      name = "leftpanel", x = 20, y = 48, w = 480, h = 440,
      Button { name = "gamemodeleft", x = 20, y = 6, graphics = across, hflip = true, sound = "sounds/click.ogg" },
      Text { name = "gamemode", label = "#", x = 50, y = 0, w = 380, h = 36, flags = kHAlignCenter + kVAlignCenter },
      Button { name = "gamemoderight", x = 436, y = 6, graphics = across, sound = "sounds/click.ogg" },
      Text { name = "local", label = "HISCORE_LOCAL", x = 20, y = 36, w = 440, h = 28, flags = kHAlignCenter },
      Text { name = "topplayers", label = "HISCORE_TOP", x = 20, y = 36, w = 440, h = 28, flags = kHAlignCenter },
      Text { name = "global", label = "HISCORE_GLOBAL", x = 20, y = 36, w = 440, h = 28, flags = kHAlignCenter },
      rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8], rows[9], rows[10],
      Button { name = "scrollup", x = 444, y = 70, graphics = upward, sound = "sounds/click.ogg" },
      Button { name = "scrolldown", x = 444, y = 380, graphics = upward, vflip = true,
               sound = "sounds/click.ogg" },
    },
    Window {
      name = "rightpanel", x = 520, y = 48, w = 260, h = 440,
      Text { name = "info", label = "HISCORE_INFO", x = 0, y = 0, w = kMax, h = 200 },
      Text { name = "eligible", label = "HISCORE_ELIGIBLE", x = 16, y = 210, w = 244, h = 60 },
      Text { name = "eligibleasterisk", label = "#*", x = 0, y = 210, w = 12, h = 24, font = { "__DEFAULT", 18, gold } },
    },
    Window {
      name = "rightpanelsmall", x = 520, y = 48, w = 260, h = 440,
      Button { name = "categoryleft", x = 0, y = 6, graphics = across, hflip = true, sound = "sounds/click.ogg" },
      Text { name = "category", label = "#", x = 30, y = 0, w = 200, h = 36, flags = kHAlignCenter + kVAlignCenter },
      Button { name = "categoryright", x = 236, y = 6, graphics = across, sound = "sounds/click.ogg" },
      Text { name = "server", label = "HISCORE_SERVER", x = 0, y = 60, w = kMax, h = 60 },
      Text { name = "error", label = "#", x = 0, y = 60, w = kMax, h = 120 },
      Text { name = "congratulations", label = "HISCORE_CONGRATULATIONS", x = 0, y = 200, w = kMax, h = 60 },
      Text { name = "dnq", label = "HISCORE_DNQ", x = 0, y = 200, w = kMax, h = 60 },
      Text { name = "yourrank", label = "#", x = 0, y = 270, w = kMax, h = 40, font = { "__DEFAULT", 20, gold } },
      Text { name = "yourrankglobalinfo", label = "HISCORE_RANKINFO", x = 0, y = 270, w = kMax, h = 60 },
    },
    Button { name = "view", label = "HISCORE_VIEW", x = 20, y = kMax - 60, graphics = button,
             sound = "sounds/click.ogg" },
    -- Beside "view", not on it: after a failed request both are offered.
    Button { name = "viewlocal", label = "HISCORE_VIEWLOCAL", x = 172, y = kMax - 60, graphics = button,
             sound = "sounds/click.ogg" },
    Button { name = "submit", label = "HISCORE_SUBMIT", x = 324, y = kMax - 60, graphics = button,
             sound = "sounds/click.ogg", command = Submit },
    Button { name = "privacy", label = "HISCORE_PRIVACY", x = 476, y = kMax - 60, graphics = button,
             sound = "sounds/click.ogg", command = function() LaunchPrivacyPolicy() end },
    Button { name = "close", label = "HISCORE_CLOSE", close = true, default = true, cancel = true, x = kMax - 156,
             y = kMax - 60, graphics = button, sound = "sounds/click.ogg" },
  },
}
