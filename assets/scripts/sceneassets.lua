-- The loader's groups of the loading screen: the group "levels/<scene>" is the pictures of the scene's folder.
setmetatable(_G, { __index = function(_, name)
  if type(name) ~= "string" or not string.match(name, "^levels/[%w_]+$") then return nil end
  local pictures, file = {}, GetNextFile(name .. "/", "", true)
  while file ~= "" do
    if string.match(file, "%.png$") then pictures[#pictures + 1] = file end
    file = GetNextFile(name .. "/", file, true)
  end
  return pictures
end })
