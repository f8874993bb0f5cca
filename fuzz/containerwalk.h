#pragma once

#include <cstdint>
#include <memory>

#include "core/asset/assetmanager.h"
#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/model/containerfile.h"
#include "core/model/skeletalanimation.h"
#include "proto/p3d.pb.h"

namespace TS50 {

// Loads a model file of the fuzzer's bytes through the container of the given kind and uses what it made as a
// scene would: every model posed by each of the file's animations (at a time taken from the first byte) and by
// all of them at once, and every element written back to its message. The asset manager is kept for the whole
// run, as the engine keeps it; the file's elements are cached only weakly and go with the container.
template <class Container>
int FuzzContainer(const char* fileName, const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<TAssetManager> manager = [] {
        InitDebugLog(nullptr);
        auto made = std::make_unique<TAssetManager>();
        Container::RegisterFactories(*made);
        return made;
    }();
    RegisterMemoryFile(fileName, data, static_cast<std::uint32_t>(size));
    {
        auto container = std::make_shared<Container>(fileName);
        container->Process();
        const TClockPtr clock = MakeClock();
        clock->SetTime(size > 0 ? data[0] * 40 : 0);
        TVtLinkList<T3dAnimationInstancePtr> all;
        for (auto it = container->GetAnimations().Begin(); it != container->GetAnimations().End(); ++it) {
            (*it)->GetDuration();
            all.PushBack(std::make_shared<T3dAnimationInstance>(*it, kLoopWrap, 0.0f, 0.5f, clock));
        }
        for (auto model = container->GetModels().Begin(); model != container->GetModels().End(); ++model) {
            TsProtoBuf::Model message;
            (*model)->SaveToProtoBuf(message);
            for (unsigned bone = 0; bone < 4; ++bone) (*model)->GetIndexedMatrix(bone, all);
            for (auto it = all.Begin(); it != all.End(); ++it) {
                TVtLinkList<T3dAnimationInstancePtr> one;
                one.PushBack(*it);
                (*model)->GetIndexedMatrix(1, one);
            }
        }
        for (auto mesh = container->GetMeshes().Begin(); mesh != container->GetMeshes().End(); ++mesh) {
            TsProtoBuf::Mesh message;
            (*mesh)->SaveToProtoBuf(message);
        }
        for (auto camera = container->GetCameras().Begin(); camera != container->GetCameras().End(); ++camera) {
            TsProtoBuf::Camera message;
            (*camera)->SaveToProtoBuf(&message);
        }
    }
    RegisterMemoryFile(fileName, nullptr, 0);
    return 0;
}

}  // namespace TS50
