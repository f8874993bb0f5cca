/*
 * Holds the size limits the decoders share and the per-thread chain of yield scopes. Each scope
 * remembers the one it replaced, so scopes must end in reverse order on the thread that made them.
 */
#include "core/base/debuglog.h"
#include "core/image/imagecodec.h"

namespace TS50 {

bool CheckImageSize(std::uint64_t width, std::uint64_t height, const char* codec, const char* name) {
    if (width == 0 || height == 0) {
        DebugOut(TString::Format("%s: %s: empty image (%llu x %llu)", codec, name,
                                 static_cast<unsigned long long>(width), static_cast<unsigned long long>(height)));
        return false;
    }
    // The sides are tested first, so the product stays at or below 16384 x 16384 and cannot
    // overflow. 16384 x 4096 is exactly the pixel limit and passes; 16384 x 4097 fails.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        DebugOut(TString::Format("%s: %s: image too large (%llu x %llu)", codec, name,
                                 static_cast<unsigned long long>(width), static_cast<unsigned long long>(height)));
        return false;
    }
    return true;
}

namespace {
thread_local TDecodeYieldScope* gYieldScope = nullptr;
}  // namespace

TDecodeYieldScope::TDecodeYieldScope(TYield yield, const void* context)
    : mYield(yield), mContext(context), mOuter(gYieldScope) {
    gYieldScope = this;
}

TDecodeYieldScope::~TDecodeYieldScope() { gYieldScope = mOuter; }

bool TDecodeYieldScope::Yield() {
    // A decode started inside the yield (more pressing work) has a scope of its own, gone when it returns.
    TDecodeYieldScope* scope = gYieldScope;
    // True means carry on. A scope with a null callback therefore hides an outer one and lets the
    // decode run through.
    return !scope || !scope->mYield || scope->mYield(scope->mContext);
}

}  // namespace TS50
