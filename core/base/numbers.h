#pragma once

namespace TS50 {

// Pi, kept here for every file that needs it: the sanitizer build compiles the files of a folder as one unit, where
// two files' own definitions of a name meet. Use it qualified (TS50::kPi) outside the engine: a using-declaration
// would reach the files compiled after it.
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr double kPiDouble = 3.14159265358979323846;

}  // namespace TS50
