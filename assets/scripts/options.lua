-- The options: full screen, letterbox and mute switch at once through the player manager; the two sliders are
-- heard while they move and are kept by OK. Cancel, the close box and Escape keep the stored volumes.
local ui = "pictures/ui/"
local dialog = ReadFile("scripts/dialogframe.lua")
local cream = Color(240, 230, 200)
local check = { ui .. "check_off.png", ui .. "check_on.png", ui .. "check_off_over.png", ui .. "check_on_over.png" }
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }
local rail = { railtop = ui .. "rail_end.png", railmid = ui .. "rail_mid.png", railbot = ui .. "rail_end.png",
               sliderimage = ui .. "thumb.png", sliderrollimage = ui .. "thumb_over.png" }

-- A switch whose toggle goes back when the player manager refuses the change.
local function Switch(name, label, y, toggle)
  return Button { name = name, type = kToggle, x = 40, y = y, label = label, labelx = 30,
                  labelflags = kToggleButtonAlignment - kHAlignCenter, graphics = check, sound = "sounds/click.ogg",
                  command = function()
                    if toggle() == false then SetButtonToggleState(name, not GetButtonToggleState(name)) end
                  end }
end

local function Level(name, label, y)
  return Window {
    name = name .. "row", x = 40, y = y, w = 400, h = 24,
    Text { name = name .. "label", label = label, x = 0, y = 0, w = 180, h = 24, flags = kVAlignCenter },
    Slider { name = name, x = 180, y = 0, w = 200, h = 24, hslider = true, railtop = rail.railtop,
             railmid = rail.railmid, railbot = rail.railbot, sliderimage = rail.sliderimage,
             sliderrollimage = rail.sliderrollimage },
  }
end

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  OptionsWindow {
    name = "options", x = kCenter, y = kCenter, w = 480, h = 340,
    dialog.Panel(),
    Text { name = "title", label = "OPTIONS_TITLE", x = 0, y = 12, w = kMax, h = 40,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 24, cream } },
    Switch("fullscreen", "OPTIONS_FULLSCREEN", 64, function() return ToggleFullScreen() end),
    Switch("letterbox", "OPTIONS_LETTERBOX", 100, function() return ToggleLetterbox() end),
    Switch("mutebox", "OPTIONS_MUTE", 136, function() ToggleSoundMute() end),
    Level("sfxlevelslider", "OPTIONS_EFFECTS", 184),
    Level("musiclevelslider", "OPTIONS_MUSIC", 220),
    Button { name = "ok", label = "OPTIONS_OK", close = true, default = true, x = 48, y = kMax - 60,
             graphics = button, sound = "sounds/click.ogg", command = function() SaveVolumes() end },
    Button { name = "cancel", label = "OPTIONS_CANCEL", close = true, cancel = true, x = kMax - 144, y = kMax - 60,
             graphics = button, sound = "sounds/click.ogg" },
  },
}
