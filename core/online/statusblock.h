#pragma once

#include <memory>
#include <vector>

#include "core/base/tstring.h"

namespace TS50 {

class TMetricsData;

// One value of a statistics block, asked for its text only when the block is written, so a block defined at the
// start reports the state at the time of writing. Held through shared pointers: copies of a block share them.
class TGameStateValue {
public:
    virtual ~TGameStateValue() = default;
    virtual TString GetText(const TMetricsData& data) const = 0;
};

// A fixed text.
class TConstValue final : public TGameStateValue {
public:
    explicit TConstValue(const TString& text) : mText(text) {}
    TString GetText(const TMetricsData& data) const override { return mText; }

private:
    TString mText;
};

// The last value the statistics handler recorded for a game-state key; empty when it has none.
class TStatusValue final : public TGameStateValue {
public:
    explicit TStatusValue(const TString& key) : mKey(key) {}
    TString GetText(const TMetricsData& data) const override;

private:
    TString mKey;
};

// A timer's whole seconds ("0" for a timer never switched).
class TElapsedTimeValue final : public TGameStateValue {
public:
    explicit TElapsedTimeValue(const TString& timer) : mTimer(timer) {}
    TString GetText(const TMetricsData& data) const override;

private:
    TString mTimer;
};

// A named, ordered list of values: one line of the metrics file when written.
class TStatusBlock {
public:
    explicit TStatusBlock(const TString& name = TString()) : mName(name) {}
    virtual ~TStatusBlock() = default;
    TStatusBlock(const TStatusBlock&) = default;
    TStatusBlock& operator=(const TStatusBlock&) = default;

    const TString& GetName() const { return mName; }
    void SetName(const TString& name) { mName = name; }
    void AddValue(std::shared_ptr<TGameStateValue> value) { mValues.push_back(std::move(value)); }
    // Appends the text of every value, in order, as it is now.
    void CollectTexts(const TMetricsData& data, std::vector<TString>& texts) const;

private:
    TString mName;
    std::vector<std::shared_ptr<TGameStateValue>> mValues;
};

}  // namespace TS50
