/*
 * Hands out fixed-size float records from one array by moving pointers between a free and a living
 * list. SetStorage must succeed before Spawn can give a record, and it or Clear invalidates
 * earlier record pointers.
 */
#include "core/particle/particlecollection.h"

#include <new>

namespace TS50 {

bool TParticleCollection::SetStorage(int count, int recordFloats) {
    if (count < 0 || count > kMaxRecords || recordFloats < 0) return false;
    const std::size_t floats = static_cast<std::size_t>(count) * static_cast<std::size_t>(recordFloats);
    std::unique_ptr<float[]> storage(new (std::nothrow) float[floats > 0 ? floats : 1]());
    if (!storage) return false;
    std::vector<float*> free;
    free.reserve(static_cast<std::size_t>(count));
    // Pushed last to first, so the back of the vector, which Spawn takes, starts as record 0.
    for (int i = count; i-- > 0;) free.push_back(storage.get() + static_cast<std::size_t>(i) * recordFloats);
    mStorage = std::move(storage);
    mFree = std::move(free);
    mLiving.clear();
    mLiving.reserve(static_cast<std::size_t>(count));
    mCapacity = count;
    mRecordFloats = recordFloats;
    return true;
}

void TParticleCollection::Clear() {
    mStorage.reset();
    mCapacity = 0;
    mRecordFloats = 0;
    // Their memory too: the storage's bytes are given back to a script's budget with it.
    mLiving = std::vector<float*>();
    mFree = std::vector<float*>();
}

// The floats are not reset: a reused record still holds its previous particle's values.
float* TParticleCollection::Spawn() {
    if (mFree.empty()) return nullptr;
    float* record = mFree.back();
    mFree.pop_back();
    mLiving.push_back(record);
    return record;
}

}  // namespace TS50
