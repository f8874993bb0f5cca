/*
 * Looks a label up in the platform's string table; with no platform or no table the fallback is
 * returned unchanged, without the argument.
 */
#include "game/screens/localised.h"

#include "core/system/platform.h"
#include "core/text/stringtable.h"

namespace Brassmoor {

TS50::TString Localised(const char* label, const TS50::TString& argument, const TS50::TString& fallback) {
    const TS50::TPlatform* platform = TS50::GetPlatform();
    TS50::TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    return table ? table->GetString(label, argument) : fallback;
}

}  // namespace Brassmoor
