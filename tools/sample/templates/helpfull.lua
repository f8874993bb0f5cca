-- fx/{{NAME}}.lua: made by tools/sample from the effect template "{{TEMPLATE}}"; change the template, not this file.
-- The full hint meter: sparkles rise from it for two seconds once gActive reaches 10; then it sets gActive to 1.
SetTexture("sample_soft.png")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(128)

pPosition:Init(dLocus + fRange(Vec2(-10, -20), Vec2(10, 20)))
pVelocity:Init(Vec2(fRange(-15, 15), fRange(-60, -30)))
pScale:Init(fRange(0.15, 0.3))
pColor:Init(Color({{R}}, {{G}}, {{B}}, 1))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 1, 800, 0)))
Anim(fExpire(fLessEqual(800, pAge)))

if gActive == nil then gActive = 0 end
local generator = NewParticleGenerator()
local shown = 0

function Update(seconds)
    if gActive >= 10 then
        CreateParticles(generator(50, seconds * 1000))
        shown = shown + seconds
        if shown >= 2 then
            gActive = 1
            shown = 0
        end
    end
end
