-- Scene 24 is set up: the pendulum and a hint flyer by the picture.
actionAnimationAdd("pendulum")
actionTipAdd(430, 210, 120)
