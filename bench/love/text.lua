-- The paragraph of bench/text_paragraph.cpp as a LÖVE game would draw it: wrapped with printf every frame (LÖVE lays
-- out immediate text on each call), timed per frame with glFinish before the clock starts and before it is read.
-- Arguments: the file holding the paragraph, the outline font file, the font size in pixels, the wrap width.
-- Once set up it prints "ready"; then each line read from standard input is a number of frames to time: one
-- untimed frame is drawn, then those, each reported as a "frame <milliseconds>" line. The script ends with its
-- input.
local ffi = require("ffi")
ffi.cdef [[ void* SDL_GL_GetProcAddress(const char* name); ]]

local kWarmFrames = 5

local function readFile(path)
    local file = assert(io.open(path, "rb"))
    local bytes = file:read("*a")
    file:close()
    return bytes
end

function love.run()
    local args = love.arg.parseGameArguments(arg)
    local text = readFile(args[1])
    local fontData = love.filesystem.newFileData(readFile(args[2]), "paragraph.ttf")
    local font = love.graphics.newFont(fontData, tonumber(args[3]))
    local width = tonumber(args[4])
    local finish = ffi.cast("void (*)(void)", ffi.C.SDL_GL_GetProcAddress("glFinish"))
    love.graphics.setFont(font)
    local function frame()
        love.graphics.origin()
        love.graphics.clear(0x20 / 255, 0x40 / 255, 0x60 / 255, 1)
        love.graphics.setColor(1, 1, 1, 1)
        love.graphics.printf(text, 12, 12, width, "left")
        love.graphics.present()
    end
    return function()
        love.event.pump()
        for _ = 1, kWarmFrames do
            frame()
        end
        io.write("ready\n")
        io.flush()
        for line in io.lines() do
            local frames = tonumber(line) or 0
            finish()
            frame()
            for _ = 1, frames do
                finish()
                local start = love.timer.getTime()
                frame()
                finish()
                io.write(string.format("frame %.6f\n", (love.timer.getTime() - start) * 1000))
            end
            finish()
            io.flush()
            love.event.pump()
        end
        return 0
    end
end
