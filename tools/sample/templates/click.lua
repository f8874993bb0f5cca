-- fx/{{NAME}}.lua: made by tools/sample from the effect template "{{TEMPLATE}}"; change the template, not this file.
-- Where a click landed: a ring of dots that spreads out and fades within half a second; the effect then ends.
SetTexture("sample_ring.png")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(32)

pPosition:Init(dLocus)
pVelocity:Init(f2dRadius(fRange(70, 90)))
pColor:Init(Color({{R}}, {{G}}, {{B}}, 1))
pScale:Init(fRange(0.2, 0.3))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 1, 450, 0)))
Anim(fExpire(fLessEqual(450, pAge)))

local burst = true

function Update(seconds)
    if burst then
        CreateParticles(24)
        burst = false
    elseif GetParticleCount() == 0 then
        Done()
    end
end
