#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace TS50 {

// The records of a particle system's particles: capacity records of a fixed number of floats in one array, a
// free list of unused records and the list of living ones. The living list is kept oldest first; the list order
// of the system (newest first) is its reverse. Used on the main thread only.
class TParticleCollection {
public:
    // The most records a collection holds.
    static constexpr int kMaxRecords = 1 << 20;

    TParticleCollection() = default;
    TParticleCollection(const TParticleCollection&) = delete;
    TParticleCollection& operator=(const TParticleCollection&) = delete;

    // New storage for count records of recordFloats floats, every record free and none living. The new array is
    // allocated before the old one is let go, so a refused size (negative, over kMaxRecords or more than memory
    // allows) keeps the old storage and its particles and answers false.
    bool SetStorage(int count, int recordFloats);
    // Frees the storage; capacity, record size and the lists become empty.
    void Clear();

    int GetCapacity() const { return mCapacity; }
    int GetRecordFloats() const { return mRecordFloats; }
    int GetLivingCount() const { return static_cast<int>(mLiving.size()); }
    bool HasFree() const { return !mFree.empty(); }

    // Takes a free record (the first of the free list) and makes it the newest living one; null when none is
    // free.
    float* Spawn();
    // Living records, oldest first.
    const std::vector<float*>& Living() const { return mLiving; }
    // Visits the living records newest first; those for which keep answers false go back to the front of the
    // free list. The survivors keep their order.
    template <class Keep>
    void Sweep(Keep keep) {
        const std::size_t n = mLiving.size();
        std::size_t write = n;
        for (std::size_t read = n; read-- > 0;) {
            float* record = mLiving[read];
            if (keep(record)) {
                mLiving[--write] = record;
            } else {
                mFree.push_back(record);
            }
        }
        mLiving.erase(mLiving.begin(), mLiving.begin() + static_cast<std::ptrdiff_t>(write));
    }

private:
    std::unique_ptr<float[]> mStorage;
    int mCapacity = 0;
    int mRecordFloats = 0;
    std::vector<float*> mLiving;
    std::vector<float*> mFree;  // the front of the free list is the back of the vector
};

}  // namespace TS50
