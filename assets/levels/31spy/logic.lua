-- The peep view of the hall: the star chart is taken once scene 34's ring puzzle asks for it, the postcard once
-- the plane's post asks for its cards; the telescope swings up and down.
if logicImageClick("astro") then
  if logicTaskExist("tastro34") then
    actionImageToItem("astro", "astro34")
    actionSound("sfxSpyPick")
  else
    actionMsg("A star chart lies on the desk")
  end
end
if logicImageClick("post05") then
  if logicTaskExist("tpost33") then
    actionImageToItem("post05", "post33")
    actionSound("sfxSpyPick")
  else
    actionMsg("A postcard is pinned to the wall")
  end
end
if logicSectorClick("_scope") then
  actionImageShow("scopeup", not logicImageVisible("scopeup"))
  actionSound("sfxSpyScope")
end
