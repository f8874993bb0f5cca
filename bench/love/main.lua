-- A scene of bench/ as a LÖVE game would draw it, timed per frame with glFinish before the clock starts and before
-- it is read, so that every timed frame was really rasterised. Arguments: the scene ("sprites" or "text"), then the
-- scene's own (see its file). Once set up it prints "ready"; then each line read from standard input is a number of
-- frames to time: one untimed frame is drawn, then those, each reported as a "frame <milliseconds>" line. The
-- script ends with its input.
local ffi = require("ffi")
ffi.cdef [[ void* SDL_GL_GetProcAddress(const char* name); ]]

local kWarmFrames = 5
local kScenes = { sprites = true, text = true, scene = true }

function love.run()
    local args = love.arg.parseGameArguments(arg)
    local name = table.remove(args, 1)
    assert(kScenes[name], "unknown scene")
    -- A scene sets itself up from its arguments and answers the function that draws its frame.
    local draw = require(name)(args)
    local finish = ffi.cast("void (*)(void)", ffi.C.SDL_GL_GetProcAddress("glFinish"))
    local function frame()
        love.graphics.origin()
        love.graphics.clear(0x20 / 255, 0x40 / 255, 0x60 / 255, 1)
        draw()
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
