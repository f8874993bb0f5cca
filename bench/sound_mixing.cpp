// 32 looping Ogg Vorbis sounds streamed from their files and mixed for 10 s of audio on the null output. A driver
// thread plays the sound thread (a refill pass per 30 ms of audio) and the audio callback (the mix of those
// 30 ms), as fast as it can; meanwhile the main thread takes the manager's lock again and again, as game code does
// when it starts sounds or sets volumes, and times each wait. Reported: CPU per second of audio of the refills
// (the sound thread's work) and of the mix, and the main thread's waits for the lock.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/debuglog.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/sound.h"
#include "core/sound/soundmanager.h"
#include "host/dsound/output.h"
#include "platform/sound/dssoundmanagerdata.h"
#include "tests/host/os/tempfolder.h"
#include "tools/soundgen/vorbisencode.h"

namespace {

using namespace TS50;

constexpr int kInstances = 32;
constexpr int kFiles = 4;
constexpr std::uint32_t kPassMs = 30;
constexpr std::uint32_t kAudioMs = 10000;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Stereo 44.1 kHz music of a few seconds, each file a little different, written to a fresh folder.
std::vector<std::string> WriteMusicFiles(const std::string& folder) {
    std::vector<std::string> names;
    const std::vector<std::int16_t> loop = soundgen::MusicLoop(44100);
    for (int f = 0; f < kFiles; ++f) {
        const std::vector<std::int16_t> tone = soundgen::Sine(4.0, 1, 44100, 220.0 * (f + 1), 0.1);
        std::vector<std::int16_t> stereo(loop.size() * 2);
        for (std::size_t i = 0; i < loop.size(); ++i) {
            stereo[i * 2] = static_cast<std::int16_t>(loop[i] / 2 + tone[i]);
            stereo[i * 2 + 1] = static_cast<std::int16_t>(loop[(i + 4410 * f) % loop.size()] / 2 - tone[i]);
        }
        const std::string name = folder + "/music" + std::to_string(f) + ".ogg";
        const std::vector<std::uint8_t> bytes = soundgen::EncodeVorbis(stereo, 2, 44100, 0.4f, f + 1);
        std::FILE* file = std::fopen(name.c_str(), "wb");
        if (!file) return {};
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        names.push_back(name);
    }
    return names;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

void BM_StreamingOggMix(benchmark::State& state) {
    InitDebugLog(nullptr);
    const host_test::TempFolder temp;
    const std::string& folder = temp.path();
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::vector<std::string> files = WriteMusicFiles(folder);
    host::dsound::SelectOutput(host::dsound::OutputKind::kNull);
    InstallDsSound();
    RegisterOggDataSource();

    double refillCpu = 0, mixCpu = 0;
    std::vector<double> waitsUs;
    for (auto _ : state) {
        auto manager = std::make_unique<TSoundManager>(false);
        host::dsound::NullOutput* output = host::dsound::GetNullOutput();
        std::vector<std::shared_ptr<TSoundInstance>> playing;
        for (int i = 0; i < kInstances && files.size() == kFiles; ++i) {
            auto sound = std::make_shared<TSound>(TString("::") + files[i % kFiles].c_str(), 1, false);
            if (sound->Process()) playing.push_back(sound->Play(true, 0.0f));
        }
        if (!output || playing.size() != kInstances) {
            state.SkipWithError("the sounds did not start");
            break;
        }
        std::atomic<bool> done{false};
        std::thread driver([&] {
            for (std::uint32_t ms = 0; ms < kAudioMs; ms += kPassMs) {
                const double start = ThreadCpuSeconds();
                manager->UpdateStreams();
                const double refilled = ThreadCpuSeconds();
                benchmark::DoNotOptimize(output->AdvanceMs(kPassMs));
                refillCpu += refilled - start;
                mixCpu += ThreadCpuSeconds() - refilled;
            }
            done = true;
        });
        while (!done) {
            const auto asked = std::chrono::steady_clock::now();
            manager->GetLock().Lock(-1);
            const auto got = std::chrono::steady_clock::now();
            manager->GetLock().Unlock();
            waitsUs.push_back(std::chrono::duration<double, std::micro>(got - asked).count());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        driver.join();
        playing.clear();
        manager.reset();
    }
    const double audioSeconds = static_cast<double>(kAudioMs) / 1000.0 * static_cast<double>(state.iterations());
    state.counters["refill_cpu_pct_of_core"] = 100.0 * refillCpu / audioSeconds;
    state.counters["mix_cpu_pct_of_core"] = 100.0 * mixCpu / audioSeconds;
    state.counters["lock_waits"] = static_cast<double>(waitsUs.size());
    state.counters["wait_median_us"] = Percentile(waitsUs, 0.5);
    state.counters["wait_p99_us"] = Percentile(waitsUs, 0.99);
    state.counters["wait_max_us"] = waitsUs.empty() ? 0.0 : *std::max_element(waitsUs.begin(), waitsUs.end());
    SetSoundManagerDataFactory(nullptr);
    host::dsound::SelectOutput(host::dsound::OutputKind::kSdl);
}
BENCHMARK(BM_StreamingOggMix)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
