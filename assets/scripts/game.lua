-- The game window over the whole screen. It opens the player's stored scene, else scene 12.
MakeDialog {
  GameWindow { name = "game", x = 0, y = 0, w = kMax, h = kMax, level = "12" },
}
