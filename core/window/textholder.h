#pragma once

#include "core/base/tstring.h"

namespace TS50 {

// What a window that shows a replaceable text offers to code that fills a dialog by window name (the text
// widgets implement it beside TWindow). Main thread only.
class TTextHolder {
public:
    virtual ~TTextHolder() = default;
    virtual void SetText(const TString& text) = 0;
    virtual TString GetText() const = 0;
};

}  // namespace TS50
