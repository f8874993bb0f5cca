#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/asset/loader.h"
#include "core/render/texture.h"

namespace TS50::testing {

// Waits, up to 20 s, until every asset asked for so far has loaded or failed; false when the loader stays busy.
inline bool WaitUntilLoaderIdle(TLoader& loader) {
    for (int guard = 0; guard < 20000 && !loader.IsIdle(); ++guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return loader.IsIdle();
}

// While it stands, the names of what the thread that made it waits for the loader on: a picture's name, else the
// asset's class name.
class LoaderWaits {
public:
    LoaderWaits() {
        const std::thread::id thread = std::this_thread::get_id();
        TLoader::SetTestHook([this, thread](TLoader::TEvent event, const TAsset* asset) {
            if (event != TLoader::TEvent::kWaitStarted || std::this_thread::get_id() != thread) return;
            const auto* texture = dynamic_cast<const TTexture*>(asset);
            mNames.push_back(texture ? texture->GetName().CStr() : asset->GetClassName());
        });
    }
    ~LoaderWaits() { TLoader::SetTestHook(nullptr); }
    LoaderWaits(const LoaderWaits&) = delete;
    LoaderWaits& operator=(const LoaderWaits&) = delete;

    const std::vector<std::string>& Names() const { return mNames; }

private:
    std::vector<std::string> mNames;
};

// While it stands, the names of what the loader starts on, in its order: a picture's name, else the asset's class
// name.
class LoaderStarts {
public:
    LoaderStarts() {
        TLoader::SetTestHook([this](TLoader::TEvent event, const TAsset* asset) {
            if (event != TLoader::TEvent::kItemStarted) return;
            const auto* texture = dynamic_cast<const TTexture*>(asset);
            const std::lock_guard<std::mutex> guard(mMutex);
            mNames.push_back(texture ? texture->GetName().CStr() : asset->GetClassName());
        });
    }
    ~LoaderStarts() { TLoader::SetTestHook(nullptr); }
    LoaderStarts(const LoaderStarts&) = delete;
    LoaderStarts& operator=(const LoaderStarts&) = delete;

    std::vector<std::string> Names() const {
        const std::lock_guard<std::mutex> guard(mMutex);
        return mNames;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mNames;
};

}  // namespace TS50::testing
