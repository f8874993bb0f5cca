-- The peep view of the hall: the star chart is taken once scene 34's ring puzzle asks for it, the postcard once
-- the plane's post asks for its cards, and until then a message says what each is; the telescope swings up and
-- down.
function timerFinished(name)
  if messageTimerFinished(name) then return end
end

-- Nothing here takes a held item: it is answered anywhere in the view.
refuse("_view")

if logicImageClick("astro") then
  if logicTaskExist("tastro34") then
    actionImageToItem("astro", "astro34")
    actionSound("sfxSpyPick")
  else
    say("msg_chart")
  end
end
if logicImageClick("post05") then
  if logicTaskExist("tpost33") then
    actionImageToItem("post05", "post33")
    actionSound("sfxSpyPick")
  else
    say("msg_postcard")
  end
end
if logicSectorClick("_scope") then
  actionImageShow("scopeup", not logicImageVisible("scopeup"))
  actionSound("sfxSpyScope")
end
