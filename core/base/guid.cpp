#include "core/base/guid.h"

#include <cstring>

#include "host/os/guid.h"

namespace TS50 {

static_assert(sizeof(TGuid) == sizeof(host::GUID), "TGuid holds exactly the 16 bytes of a GUID");

void TGuid::Generate() {
    // The generator zeroes the id when it fails, so the words are always defined.
    host::GUID guid;
    host::CoCreateGuid(&guid);
    std::memcpy(words, &guid, sizeof words);
}

TString MakeGuidString() {
    const TGuid guid;
    return TString::Format("%08x%08x%08x%08x", guid.words[0], guid.words[1], guid.words[2], guid.words[3]);
}

}  // namespace TS50
