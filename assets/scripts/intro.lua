-- The intro over the whole screen: the opening sequence, then the board falling apart; it returns to the main menu
-- by itself after 70 seconds, or at once on a click or a key.
MakeDialog {
  IntroWindow { name = "intro", x = 0, y = 0, w = kMax, h = kMax,
    Button { name = "skip", x = 0, y = 0, w = kMax, h = kMax, close = true, default = true, cancel = true },
  },
}
