-- The first menu of the very first start: the whole opening, until the board shows, just before its pieces fall (the
-- first at 55.7 seconds); the menu shows its buttons at 70 seconds.
addAnimation(0, "intro1")
addAnimation(12000, "intro2")
addAnimation(24000, "intro3")
addAnimation(36000, "intro4")
addAnimation(48000, "intro_final")
stop(55000)
