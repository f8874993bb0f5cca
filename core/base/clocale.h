#pragma once

#include <locale.h>

namespace TS50 {

// The "C" locale, so that number conversions never follow a locale the process may have switched to.
inline locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// Switches the calling thread to the "C" locale for the scope's lifetime.
class TCLocaleScope {
public:
    TCLocaleScope() : mOld(CLocale() ? uselocale(CLocale()) : nullptr) {}
    ~TCLocaleScope() {
        if (mOld) uselocale(mOld);
    }
    TCLocaleScope(const TCLocaleScope&) = delete;
    TCLocaleScope& operator=(const TCLocaleScope&) = delete;

private:
    locale_t mOld;
};

}  // namespace TS50
