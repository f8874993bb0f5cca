-- fx/{{NAME}}.lua: made by tools/sample from the effect template "{{TEMPLATE}}"; change the template, not this file.
-- A burst of sparks that fly out, sag a little and burn out; the effect then ends.
SetTexture("sample_soft.png")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(120)

pPosition:Init(dLocus)
pVelocity:Init(f2dRadius(fRange(60, 220)))
pColor:Init(Color({{R}}, {{G}}, {{B}}, 1))
pScale:Init(fRange(0.15, 0.35))
pAge:Init(0)

SetUpGravity(150)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 1, 700, 0)))
Anim(fExpire(fLessEqual(700, pAge)))

local burst = true

function Update(seconds)
    if burst then
        CreateParticles(80)
        burst = false
    elseif GetParticleCount() == 0 then
        Done()
    end
end
