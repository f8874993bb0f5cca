-- A fade from black over whatever lies below; the transition window closes this dialog a second later.
SetWindowName("transition")
MakeDialog {
  Transition { name = "fade", x = 0, y = 0, w = kMax, h = kMax, fade = true },
}
