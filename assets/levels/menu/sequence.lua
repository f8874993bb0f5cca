-- The intro's opening, until the board shows, just before its pieces fall (the first at 55.7 seconds); the intro
-- returns to the menu at 70 seconds.
addAnimation(0, "intro2")
addAnimation(12000, "intro1")
addAnimation(24000, "intro4")
addAnimation(36000, "intro3")
addAnimation(48000, "intro_final")
stop(55000)
