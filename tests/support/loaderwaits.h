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

// While it stands, the names of the assets the loader reports one event for, in order: a picture's name, else the
// asset's class name. thisThread: only the events on the thread that made it.
class LoaderEventNames {
public:
    LoaderEventNames(TLoader::TEvent wanted, bool thisThread) {
        const std::thread::id made = std::this_thread::get_id();
        TLoader::SetTestHook([this, wanted, thisThread, made](TLoader::TEvent event, const TAsset* asset) {
            if (event != wanted || (thisThread && std::this_thread::get_id() != made)) return;
            const auto* texture = dynamic_cast<const TTexture*>(asset);
            const std::lock_guard<std::mutex> guard(mMutex);
            mNames.push_back(texture ? texture->GetName().CStr() : asset->GetClassName());
        });
    }
    ~LoaderEventNames() { TLoader::SetTestHook(nullptr); }
    LoaderEventNames(const LoaderEventNames&) = delete;
    LoaderEventNames& operator=(const LoaderEventNames&) = delete;

    std::vector<std::string> Names() const {
        const std::lock_guard<std::mutex> guard(mMutex);
        return mNames;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mNames;
};

// What the thread that made it waits for the loader on.
class LoaderWaits : public LoaderEventNames {
public:
    LoaderWaits() : LoaderEventNames(TLoader::TEvent::kWaitStarted, true) {}
};

// What the loader starts on, in its order.
class LoaderStarts : public LoaderEventNames {
public:
    LoaderStarts() : LoaderEventNames(TLoader::TEvent::kItemStarted, false) {}
};

}  // namespace TS50::testing
