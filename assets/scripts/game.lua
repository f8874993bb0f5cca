-- The game window over the whole screen. It opens the player's stored scene, else scene 11, where a new game begins.
MakeDialog {
  GameWindow { name = "game", x = 0, y = 0, w = kMax, h = kMax, level = "11" },
}
