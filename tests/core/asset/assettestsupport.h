#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/asset/asset.h"
#include "core/file/file.h"
#include "host/os/clock.h"

namespace asset_test {

// The names of handled assets in the order the loader handled them.
class ProcessLog {
public:
    void Add(const std::string& name) {
        std::lock_guard<std::mutex> lock(mMutex);
        mNames.push_back(name);
    }
    std::vector<std::string> Names() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mNames;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mNames;
};

// Reads its whole file through the file layer; fails when the file does not open.
class TTextAsset : public TS50::TAsset {
    TS_DECLARE_CLASS(TTextAsset, TS50::TAsset)

    explicit TTextAsset(TS50::TString fileName, ProcessLog* log = nullptr) : fileName(fileName), mLog(log) {}

    bool Process() override {
        ++processCount;
        if (mLog) mLog->Add(fileName.CStr());
        TS50::TFile* file = TS50::FileOpen(TS50::StripAssetOptions(fileName).CStr(), TS50::kFileRead);
        if (!file) return false;
        std::string content(file->Size(), '\0');
        content.resize(TS50::FileRead(file, content.data(), static_cast<std::uint32_t>(content.size())));
        TS50::FileClose(file);
        text = content;
        return true;
    }

    const TS50::TString fileName;
    std::string text;  // written by Process, read once the load state is published
    std::atomic<int> processCount{0};

private:
    ProcessLog* mLog;
};

// Blocks in Process until its gate opens; answers the result it was given.
class TSlowAsset : public TS50::TAsset {
    TS_DECLARE_CLASS(TSlowAsset, TS50::TAsset)

    TSlowAsset(std::string name, ProcessLog* log, bool result = true)
        : name(std::move(name)), mLog(log), mResult(result) {}

    bool Process() override {
        started = true;
        while (!gate) host::SleepMs(1);
        ++processCount;
        if (mLog) mLog->Add(name);
        if (onProcess) onProcess();
        return mResult;
    }

    void WaitUntilStarted() {
        while (!started) host::SleepMs(1);
    }

    const std::string name;
    std::atomic<bool> gate{true};
    std::atomic<bool> started{false};
    std::atomic<int> processCount{0};
    std::function<void()> onProcess;  // set before queueing; runs on the loader thread

private:
    ProcessLog* mLog;
    bool mResult;
};

// A container whose elements are named "<name>".
class TModelAsset : public TS50::TAsset {
    TS_DECLARE_CLASS(TModelAsset, TS50::TAsset)

    explicit TModelAsset(TS50::TString fileName)
        : fileName(fileName), mesh(std::make_shared<TTextAsset>(TS50::TString("mesh"))) {}

    bool Process() override { return true; }
    std::shared_ptr<TS50::TAsset> FindAnyElement(const TS50::TString& selector) override {
        return selector == TS50::TString("<mesh>") ? mesh : nullptr;
    }

    const TS50::TString fileName;
    std::shared_ptr<TTextAsset> mesh;
};

// Polls until the asset has left the not-loaded state (at most about five seconds).
inline bool WaitForState(const TS50::TAsset& asset, std::int32_t state) {
    for (int i = 0; i < 5000 && asset.GetLoadState() != state; ++i) host::SleepMs(1);
    return asset.GetLoadState() == state;
}

}  // namespace asset_test
