-- fx/{{NAME}}.lua: made by tools/sample from the effect template "{{TEMPLATE}}"; change the template, not this file.
-- A flower: petals open out from the middle, turn slowly and fade, over and over while gActive is not 0.
SetTexture("sample_petal.png")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(96)

pPosition:Init(dLocus)
pVelocity:Init(f2dRadius(fRange(10, 18)))
pUp:Init(f2dRotation(fRange(0, 6.28)))
pScale:Init(fRange(0.8, 1.2))
pColor:Init(Color({{R}}, {{G}}, {{B}}, 0))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 0, 400, 0.9, 1600, 0)))
Anim(fExpire(fLessEqual(2000, pAge)))

if gActive == nil then gActive = 1 end
local generator = NewParticleGenerator()

function Update(seconds)
    if gActive ~= 0 then CreateParticles(generator(12, seconds * 1000)) end
end
