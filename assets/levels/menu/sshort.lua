-- The first menu of a start with players: the lamp glows on, then the board shows.
addAnimation(0, "intro_final")
stop(2000)
