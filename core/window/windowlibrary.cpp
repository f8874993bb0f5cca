#include "core/window/windowscript.h"

namespace TS50 {

// The vocabulary of dialog scripts. Runs once in every window script, after the native bindings exist.
const char kWindowLibrarySource[] = R"lua(
kHAlignLeft, kHAlignCenter, kHAlignRight = 0, 1, 2
kVAlignTop, kVAlignCenter, kVAlignBottom = 0, 4, 8
kNoWrap = 16
kPush, kToggle, kRadio = 0, 1, 2
kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128
kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter
kGeneric = 0
kCloseWindow = kGeneric + 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1
kTextEditChanged = kModalClosed + 1
kCommandOnly = kTextEditChanged + 1
kSliderValChanged = kCommandOnly + 1
kSliderMouseUp = kSliderValChanged + 1
kSliderPageUp = kSliderMouseUp + 1
kSliderPageDown = kSliderPageUp + 1
kLowMemoryWarning = kSliderPageDown + 1
kUserMessageBase = 1000

kCmdLine, kLevel, kSubLevel, kPause = "cmdline", "level", "sublevel", "pause"
kMute, kBreakNow, kScore, kGameMode = "mute", "breaknow", "score", "gamemode"
kGameOver, kRestartButton, kSystemMode, kMaxLevel = "gameover", "restartbutton", "systemmode", "maxlevel"
kCheatMode, kComputerId, kInstallKey, kGameName = "cheatmode", "computerid", "installkey", "gamename"
kGameVersion, kEncryptionKey = "version", "encryptionkey"
kHiscoreLocalOnly, kHiscoreAnonymous = "hiscorelocal", "hiscoreanon"

gDeferredCommand = nil
gReturnValue = nil
idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gCurID = 100
gBeginGroup = 0
gClosedWindows = {}
gCommandQueue = {}
gMessageQueue = {}
gDialogTable = {}
local pendingUnloads = {}

-- A button's caption: a text window named "label" over the whole button, made last so that it lies on top.
local function AddButtonLabel(t)
  local align = t.labelflags or (t.type == kRadio and kRadioButtonAlignment or kPushButtonAlignment)
  table.insert(t, Text { name = "label", label = t.label, x = t.labelx or 0, y = 0, w = kMax, h = kMax,
                         flags = align, font = t.font })
end

-- The constructor of a registered window type: Button{ ... } returns the function that creates the button.
function _MakeWidgetConstructor(typeName)
  return function(t)
    Creating(typeName, t)
    t.typename = typeName
    if typeName == "Button" and t.label ~= nil and Text then AddButtonLabel(t) end
    return function() DoWindow(t) end
  end
end

function Color(r, g, b, a) return { r / 255, g / 255, b / 255, (a or 255) / 255 } end
function FColor(r, g, b, a) return { r, g, b, a or 1 } end
function Push(x) table.insert(gParent, 1, x) end
function Pop() table.remove(gParent, 1) end

function DoWindow(t)
  t.beginGroup = gBeginGroup
  gBeginGroup = 0
  GenericCreate(t)
  MakeDialog(t)
  PopWindow()
end

function MakeDialog(t)
  local style = gCurrentDefaultStyle
  if t.name and t.name ~= "" then SetWindowName(t.name) end
  for _, f in ipairs(t) do f() end
  typename = t.typename
  SetDefaultStyle(style)
  if typename then PostCreate(t, typename) end
end

function Creating(typeName, t) end
function SetBeginGroup() gBeginGroup = 1 end
function BeginGroup() return SetBeginGroup end

function GetTag(t, key, inherited)
  local v = t and t[key]
  if v ~= nil and v ~= false then return v end
  if not inherited then return GetTag(gCurrentDefaultStyle, key, true) end
  if t and t.parent then return GetTag(t.parent, key, true) end
  return nil
end

function SetDefaultStyle(s) gCurrentDefaultStyle = s end
function SetStyle(s) return function() SetDefaultStyle(s) end end
function AppendStyle(s) return function() s.parent = gCurrentDefaultStyle; SetDefaultStyle(s) end end
function ModifyStyle(s) return function() for k, v in pairs(s) do gCurrentDefaultStyle[k] = v end end end
function PopStyle()
  return function()
    if gCurrentDefaultStyle.parent then SetDefaultStyle(gCurrentDefaultStyle.parent) end
  end
end
function SetFocus(name) RealSetFocus(name) end
function SetDefault(name) return function() end end

function DistributeX(n)
  local r = {}
  for i = 1, n do r[i] = i / (n + 1) * gDialogWidth end
  return r
end
function DistributeY(n)
  local r = {}
  for i = 1, n do r[i] = i / (n + 1) * gDialogHeight end
  return r
end

function WaitForCloseMessage(id)
  while true do
    local m = WaitForMessage()
    if m ~= nil then
      gLastMessage = m
      if m.type == kModalClosed then
        if m.name == id then return end
        gClosedWindows[m.name] = true
      end
    end
    if gClosedWindows[id] then
      gClosedWindows[id] = nil
      return
    end
  end
end

-- Runs the dialog file of the modal window id, protected: a file that fails (an error, or a run stopped past its
-- budget) would otherwise end whatever script opened it, the main loop too. The failed dialog is closed with one
-- line; the answer is false and the message.
local function ReadDialog(file, id)
  local style = gCurrentDefaultStyle
  local read, message = pcall(ReadFile, file)
  if read then return true end
  message = tostring(message)
  gCurrentDefaultStyle = style
  gBeginGroup = 0
  PopModal(id)
  pcall(_ALERT, "the dialog " .. tostring(file) .. " failed and is closed: " .. message)
  return false, message
end

-- The dialog's result; nil and the failure's message when its file failed.
function DoModal(file)
  local id = PushModal(file)
  local read, failure = ReadDialog(file, id)
  if not read then return nil, failure end
  DoFitToChildren()
  WaitForCloseMessage(id)
  local r = gReturnValue
  gReturnValue = nil
  return r
end

function DoMainWindow(file)
  local id = PushModal(file)
  local depth = GetWindowDepth()
  if not ReadDialog(file, id) then return end
  DoFitToChildren()
  repeat gLastMessage = WaitForMessage() until GetWindowDepth() < depth
end

function ModalReturn(v) gReturnValue = v end

function StartMovie(movie, translate, allowInput)
  DebugOut("StartMovie: Movie:" .. tostring(movie) .. " Translate:" .. tostring(translate) ..
           "  AllowInput:" .. tostring(allowInput))
  gDeferredCommand = function() return _StartMovie(movie, translate, allowInput) end
  local r = Yield()
  DebugOut("StartMovie xResult = " .. tostring(r))
  return r
end
function IsMoviePlaying()
  gDeferredCommand = function() return _IsMoviePlaying() end
  return Yield()
end
function SetMovieVariable(name, value)
  gDeferredCommand = function() return _SetMovieVariable(name, value) end
  return Yield()
end
function GetMovieVariable(name, default)
  gDeferredCommand = function() return _GetMovieVariable(name, default) end
  return Yield()
end

function DisplaySplash(movie, image, duration)
  local id = PushModal("DisplaySplash")
  local translate = GetTag({}, "translate") or false
  local allowInput = GetTag({}, "allowInput") or false
  inMovie = StartMovie(movie, translate, allowInput)
  local deadline = GetTimer() + duration
  local disableAbort = GetTag({}, "disableAbort") or false
  if not inMovie then
    local overlay = GetTag({}, "splashoverlay") or Group({})
    if not image then
      PopModal(id)
      return
    end
    MakeDialog { Bitmap { name = "splashimage", image = image, autoscale = true, overlay } }
    UpdateWindow()
    UpdateWindow()
    Pause(50)
  end
  if inMovie or ImageLoaded("splashimage") then
    while true do
      local m = WaitForMessage(1)
      if not inMovie and GetTimer() > deadline then
        DebugOut("timeout!")
        break
      end
      if m ~= nil then
        if m.type == kCloseWindow then
          DebugOut("message == kCloseWindow")
          break
        elseif m.type == kModalClosed and m.name == id then
          DebugOut("message == kModalClosed")
          break
        elseif m.type == kModalClosed then
          gClosedWindows[m.name] = true
        elseif not disableAbort and m.type == kPressAnyKey then
          break
        end
      end
      if inMovie and not IsMoviePlaying() then break end
    end
  end
  if inMovie then StopMovie() end
  PopModal(id)
end

function FlushMessages()
  while HandleGetMessage(1) ~= nil do end
  gCommandQueue = {}
  gMessageQueue = {}
end

-- A command (a button's, a console line, Lua the engine runs while the script waits) runs protected: its error is
-- reported and the waiting script goes on. It may wait itself, as pcall lets a coroutine yield inside it. A command
-- its budget stopped has its line already, and the rest of its run stops whatever it calls (a script's _ALERT
-- among them): these functions, and ReadDialog, go on in it, back to the wait (the engine marks them, see
-- TLuaBudget), so they take from the queues without calling the table library.
local RunStopped = _RunStopped
local function RunCommand(cmd)
  local ok, result = pcall(cmd)
  if ok then return result end
  if not RunStopped() then pcall(_ALERT, "command failed: " .. tostring(result)) end
  return nil
end

local function TakeLast(queue)
  local n = #queue
  local last = queue[n]
  queue[n] = nil
  return last
end

function WaitForMessage(timeout, skipQueue)
  while true do
    if not skipQueue and #gMessageQueue > 0 then return TakeLast(gMessageQueue) end
    local msg, cmd = HandleGetMessage(timeout)
    if cmd then
      gYieldResult = RunCommand(cmd)
    elseif #gCommandQueue > 0 then
      local queued = TakeLast(gCommandQueue)
      gYieldResult = RunCommand(queued)
      if msg ~= nil then gMessageQueue[#gMessageQueue + 1] = msg end
    else
      return msg
    end
  end
end

function Yield(...) return coroutine.yield(...) end
-- Read and run from Lua, not through dofile: a dialog file may open and wait for another dialog while it runs,
-- and a coroutine cannot yield across dofile's native call.
function ReadFile(file)
  local chunk, message = loadfile(file)
  if not chunk then error(message, 2) end
  return chunk()
end

function CloseWindow(v)
  PostMessage(CreateCloseMessage())
  if v ~= nil then ModalReturn(v) end
end

function CustomCreator(t) end

function GetString(key, a, b, c, d, e)
  local function s(x) if x == nil or x == false then return "" end return tostring(x) end
  return _GetString(key, s(a), s(b), s(c), s(d), s(e))
end

function SetBitmap(name, image, scale) _SetBitmap(name, image, scale or 1) end
function PopModal(name) DoPopModal(name) end
function SwapToModal(file)
  ClearModalChildren()
  ReadFile(file)
  DoFitToChildren()
end

function DisplayDialog(t)
  local file = t[1]
  if file == nil or file == "" then
    DebugOut("DisplayDialog called with empty script; aborting")
    return
  end
  local id = PushModal(file)
  gDialogTable = t
  local read, failure = ReadDialog(file, id)
  if not read then return nil, failure end
  WaitForCloseMessage(id)
  local r = gReturnValue
  gReturnValue = nil
  return r
end

function SelectLayer(n) return function() DoSelectLayer(n) end end
function Group(t) return function() MakeDialog(t) end end
function FitToChildren() return function() DoFitToChildren() end end

function Pause(ms, breakOnKey)
  breakOnKey = breakOnKey or false
  local deadline = GetTimer() + ms
  while GetTimer() < deadline do
    local m = WaitForMessage(deadline - GetTimer(), true)
    if m ~= nil then
      if breakOnKey and m.type == kPressAnyKey then return end
      table.insert(gMessageQueue, m)
    end
  end
end

function SetState(key, value)
  if type(value) == "boolean" then value = value and 1 or 0 end
  _SetState(tostring(key), tostring(value))
end

function RegisterHotkey(key, command)
  if key and command then _RegisterHotkey(key, command) end
end

function Load(name, group) _Load(name, group or "") end
function Unload(name, group) _Unload(name, group or "") end
function DelayedUnload(name, group) table.insert(pendingUnloads, { name, group }) end
function Flush()
  for _, e in ipairs(pendingUnloads) do Unload(e[1], e[2]) end
  pendingUnloads = {}
end

local function Nothing() end
for _, name in ipairs({ "FB_SetState", "Facebook_PostNewsStream", "Facebook_PostPhoto", "Facebook_FriendList",
    "FBPauseAudio", "Facebook_TriggerMedalPopup", "Facebook_StartLogin", "Facebook_UpdateLogin",
    "Facebook_StopLogin", "Facebook_StartLogout", "Facebook_UpdateLogout", "Facebook_StopLogout",
    "Facebook_IsLoggedIn", "Facebook_SaveCurrentUser", "Facebook_LogoutCurrentUser", "Facebook_RemoveRequest",
    "SetGlobalIntPreference", "CommitQueuedSaves" }) do
  _G[name] = Nothing
end
for _, name in ipairs({ "FB_GetScreenWidth", "FB_GetScreenHeight", "GetModalWindowTime",
    "GetGlobalIntPreference" }) do
  _G[name] = function() return 0 end
end
function FB_GetTopModalWindow() return "" end
function IsModalWindowOpen() return false end
function Facebook_IsVersionTwo() return false end

return WaitForMessage, RunCommand, TakeLast, ReadDialog
)lua";

}  // namespace TS50
