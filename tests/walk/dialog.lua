-- The sample dialog (run with the option sample=1): wait for it, keep a picture of it, press OK with the mouse and
-- read the result that the main loop tells the game state, then end the program.
Until(function() return Window("ok") end, 500, "the sample dialog")
Ticks(25)
Shot("dialog")
Button("ok")
Until(function() return State("sampledialog") ~= "" end, 50, "the dialog's result")
Expect(State("sampledialog") == "ok", "OK closes the dialog with ok, not " .. State("sampledialog"))
Quit()
