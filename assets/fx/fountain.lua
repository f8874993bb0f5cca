-- A fountain: water thrown up in a narrow fan, falling back under gravity and fading out as it lands.
SetTexture("dot.png")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(1500)

pPosition:Init(fRange(Vec2(-4, 0), Vec2(4, 0)))
pVelocity:Init(Vec2(fRange(-60, 60), fRange(-330, -260)))
pScale:Init(fRange(0.6, 1.1))
pColor:Init(Color(0.35, 0.6, 1, 0.6))
pAge:Init(0)

SetUpGravity(400)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 0.6, 1200, 0.6, 400, 0)))
Anim(fExpire(fLessEqual(1600, pAge)))

local generator = NewParticleGenerator()

function Update(seconds)
    CreateParticles(generator(350, seconds * 1000))
end
