-- The movie screen: the sample movie over the whole screen; its end closes every dialog above the main menu.
-- Skip (or Escape) leaves it early, back to the dialog that opened it.
local ui = "pictures/ui/"
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, Color(240, 230, 200) } },
  Window {
    name = "movieframe", x = 0, y = 0, w = 1024, h = 768,
    TheoraMovieWindow { name = "movie", x = 0, y = 0, w = kMax, h = kMax, moviename = "movies/testpattern.ogv",
                        size = kMax, blockinput = false, returntomenu = true },
    Button { name = "skip", label = "MOVIE_SKIP", close = true, cancel = true, x = kMax - 116, y = kMax - 56,
             graphics = button, sound = "sounds/click.ogg" },
  },
}
