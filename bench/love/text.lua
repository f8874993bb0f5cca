-- The paragraph of bench/text_paragraph.cpp, wrapped with printf every frame (LÖVE lays out immediate text on each
-- call). Arguments: the file holding the paragraph, the outline font file, the font size in pixels, the wrap width.
local function readFile(path)
    local file = assert(io.open(path, "rb"))
    local bytes = file:read("*a")
    file:close()
    return bytes
end

return function(args)
    local text = readFile(args[1])
    local fontData = love.filesystem.newFileData(readFile(args[2]), "paragraph.ttf")
    local font = love.graphics.newFont(fontData, tonumber(args[3]))
    local width = tonumber(args[4])
    love.graphics.setFont(font)
    return function()
        love.graphics.setColor(1, 1, 1, 1)
        love.graphics.printf(text, 12, 12, width, "left")
    end
end
