-- Scene 21 is set up: the turning wheel and a hint flyer by the signal post.
actionAnimationAdd("wheel21")
actionTipAdd(200, 210, 120)
