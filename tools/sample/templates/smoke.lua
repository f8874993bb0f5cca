-- fx/{{NAME}}.lua: made by tools/sample from the effect template "{{TEMPLATE}}"; change the template, not this file.
-- Smoke: puffs that rise slowly, drift, grow and thin out, while gActive is not 0.
SetTexture("sample_soft.png")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(160)

pPosition:Init(dLocus + fRange(Vec2(-6, 0), Vec2(6, 0)))
pVelocity:Init(Vec2(fRange(-8, 8), fRange(-45, -30)))
pUp:Init(f2dRotation(fRange(0, 6.28)))
pScale:Init(fRange(0.5, 0.8))
pColor:Init(Color({{R}} * 0.3 + 0.45, {{G}} * 0.3 + 0.45, {{B}} * 0.3 + 0.45, 0))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity + Vec2(6, 0)))
pScale:Anim(pScale + fTimeScale(0.4))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 0, 300, 0.5, 2700, 0)))
Anim(fExpire(fLessEqual(3000, pAge)))

if gActive == nil then gActive = 1 end
local generator = NewParticleGenerator()

function Update(seconds)
    if gActive ~= 0 then CreateParticles(generator(30, seconds * 1000)) end
end
