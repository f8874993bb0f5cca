#pragma once

#include <thread>

namespace testing_support {

// Runs fn on another thread and returns its result: for what a thread other than the caller sees.
template <typename Fn>
auto OnOtherThread(Fn fn) {
    decltype(fn()) result{};
    std::thread([&] { result = fn(); }).join();
    return result;
}

}  // namespace testing_support
