-- The scene asks for a change back to the hall as it starts. Built by a scene change, that change is refused (the
-- one under way runs on), and the start goes on with this scene's own pictures.
actionChangeLevel("t2", -1024, 0)
actionImageShow("sign", true)
