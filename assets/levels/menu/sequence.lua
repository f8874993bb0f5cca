-- The intro's opening: the gear turns, the bird crosses, then the lamp glows on while the board shows.
addAnimation(0, "intro1")
addAnimation(4000, "intro2")
addAnimation(10000, "intro_final")
stop(12000)
