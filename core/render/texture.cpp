#include "core/render/texture.h"

namespace TS50 {

std::shared_ptr<TTexture> TNullTexture::Instance() {
    static const std::shared_ptr<TTexture> instance = std::make_shared<TNullTexture>();
    return instance;
}

}  // namespace TS50
