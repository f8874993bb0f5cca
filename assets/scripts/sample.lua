-- A small dialog: a framed panel with a title bar, the test card in the middle, a turning gear right of it, a
-- fountain behind them and a close box at the top right.
MakeDialog {
  SampleBox {
    name = "frame", x = kCenter, y = kCenter, w = 480, h = 360, color = Color(46, 52, 84),
    SampleBox { name = "title", x = 0, y = 0, w = kMax, h = 44, color = Color(120, 92, 52) },
    SampleEffect { name = "fountain", x = 0, y = 44, w = 480, h = 316, effect = "fx/fountain.lua" },
    SamplePicture { name = "picture", x = kCenter, y = kCenter, w = 128, h = 128, image = "pictures/testcard.png" },
    SampleSprite { name = "gear", x = kMax - 112, y = kCenter, w = 96, h = 96, animation = "sprites/gear.anm" },
    SampleCloseBox { name = "close", x = kMax - 36, y = 8, w = 28, h = 28, color = Color(200, 60, 48) },
    TheoraMovieWindow { name = "movie", x = 8, y = kCenter, w = 160, h = 120, moviename = "movies/testpattern.ogv", blockinput = false },
  },
}
