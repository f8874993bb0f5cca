-- The sample dialog: a framed panel with a title bar and a close box, the test card in the middle, a turning gear
-- right of it and a fountain behind them, and one of each widget: a name field, a level choice, a sound switch, a
-- volume slider, a text with a link, and an OK button. The labels are looked up in strings.xml. The sound switch
-- mutes the game, the slider sets the music's volume, and Enter in the name field stays there.
local ui = "pictures/ui/"
local cream = Color(240, 230, 200)
-- The music plays in sound group 1, at the player's level ("musiclevel") until the slider moves; the slider starts
-- at the default level.
local kMusicGroup, kMusicVolume = 1, 0.75

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  SampleBox {
    name = "frame", x = kCenter, y = kCenter, w = 600, h = 440, color = Color(46, 52, 84),
    SampleBox { name = "title", x = 0, y = 0, w = kMax, h = 44, color = Color(120, 92, 52) },
    Text { name = "caption", label = "SAMPLE_TITLE", x = 0, y = 0, w = kMax, h = 44,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 22, cream } },
    SampleEffect { name = "fountain", x = 0, y = 44, w = 600, h = 396, effect = "fx/fountain.lua" },
    Bitmap { name = "picture", x = kCenter, y = kCenter, image = "pictures/testcard.png" },
    SampleSprite { name = "gear", x = kMax - 112, y = kCenter, w = 96, h = 96, animation = "sprites/gear.anm" },

    Text { name = "namelabel", label = "SAMPLE_NAME", x = 24, y = 60, w = 200, h = 24, flags = kVAlignCenter },
    Bitmap { name = "field", x = 24, y = 86, image = ui .. "field.png" },
    TextEdit { name = "playername", label = "Ada", x = 30, y = 88, w = 190, h = 24, length = 16, ignore = "<>",
               flags = kVAlignCenter, keepenter = true },

    Text { name = "levellabel", label = "SAMPLE_LEVEL", x = 24, y = 124, w = 200, h = 24, flags = kVAlignCenter },
    BeginGroup(),
    Button { name = "easy", type = kRadio, on = true, x = 24, y = 150, label = "SAMPLE_EASY", labelx = 30,
             graphics = { ui .. "radio_off.png", ui .. "radio_on.png", ui .. "radio_off_over.png",
                          ui .. "radio_on_over.png" }, sound = "sounds/click.ogg" },
    Button { name = "hard", type = kRadio, x = 24, y = 178, label = "SAMPLE_HARD", labelx = 30,
             graphics = { ui .. "radio_off.png", ui .. "radio_on.png", ui .. "radio_off_over.png",
                          ui .. "radio_on_over.png" }, sound = "sounds/click.ogg" },
    Button { name = "sound", type = kToggle, on = not QueryMuteGame(), x = 24, y = 214, label = "SAMPLE_SOUND",
             labelx = 30, labelflags = kToggleButtonAlignment - kHAlignCenter,
             graphics = { ui .. "check_off.png", ui .. "check_on.png", ui .. "check_off_over.png",
                          ui .. "check_on_over.png" }, sound = "sounds/click.ogg",
             command = function() SetState(kMute, not QueryMuteGame()) end },

    Text { name = "volumelabel", label = "SAMPLE_VOLUME", x = 24, y = 250, w = 200, h = 24, flags = kVAlignCenter },
    Slider { name = "volume", x = 24, y = 276, w = 200, h = 24, hslider = true, value = kMusicVolume,
             railtop = ui .. "rail_end.png", railmid = ui .. "rail_mid.png", railbot = ui .. "rail_end.png",
             sliderimage = ui .. "thumb.png", sliderrollimage = ui .. "thumb_over.png",
             command = function(value) SetGroupVolume(kMusicGroup, value) end },

    Text { name = "hint", x = 24, y = 316, w = 200, h = 60, font = { "__DEFAULT", 16, cream },
           label = "SAMPLE_HINT" },

    Button { name = "ok", label = "SAMPLE_OK", close = true, default = true, x = kMax - 120, y = kMax - 60,
             graphics = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" },
             sound = "sounds/click.ogg" },
    Button { name = "close", close = true, cancel = true, x = kMax - 36, y = 8,
             graphics = { ui .. "close.png", ui .. "close_down.png", ui .. "close_over.png" } },

    TheoraMovieWindow { name = "movie", x = kMax - 180, y = 52, w = 160, h = 120, moviename = "movies/testpattern.ogv",
                        blockinput = false },
  },
}
