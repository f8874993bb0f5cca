#pragma once

namespace game_test {

// An effect script: one white 6 x 6 particle at the effect's place per update while gActive is not 0; each lives
// 48 ms.
inline constexpr char kGlowFx[] = R"(
    pAge = Allocate(1)
    SetNumParticles(64)
    pPosition:Init(dLocus)
    pScale:Init(6)
    pColor:Init(Color(1, 1, 1, 1))
    pAge:Init(0)
    pAge:Anim(pAge + fAge())
    Anim(fExpire(fLessEqual(48, pAge)))
    gActive = 1
    function Update(seconds) if gActive ~= 0 then CreateParticles(1) end end
)";

}  // namespace game_test
