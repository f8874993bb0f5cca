#include "game/scene/world/ambientsounds.h"

#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "core/asset/asset.h"
#include "core/base/debuglog.h"
#include "core/sound/sound.h"
#include "game/data/texttokenizer.h"

namespace Brassmoor {

using TS50::TString;

namespace {

constexpr std::int32_t kStepMs = 20;
constexpr float kLoopFadeIn = 3.0f;
constexpr float kFadeOut = 10.0f;
// A scene's background is a handful of sounds (wind, birds, a machine); each group may play at any time, so a file
// with more sections than this is damaged or hostile, and the rest is not read.
constexpr std::size_t kMostGroups = 32;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == 0; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void SkipBlanks(TextTokenizer& text) {
    while (IsBlank(text.Peek())) text.Advance();
}

// A number of the current line: line breaks are not passed, so that an empty value cannot take the next line's.
double ReadNumber(TextTokenizer& text) {
    SkipBlanks(text);
    return IsLineEnd(text.Peek()) ? 0.0 : text.ReadFloat();
}

int ReadInteger(TextTokenizer& text) {
    SkipBlanks(text);
    return IsLineEnd(text.Peek()) ? 0 : text.ReadInt();
}

// Seconds to whole milliseconds, truncated; a value a file can make absurd saturates instead of overflowing.
std::int32_t SecondsToMs(float seconds) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (!(ms == ms)) return 0;
    if (ms >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (ms <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<std::int32_t>(ms);
}

unsigned Pick(std::vector<AmbientValue>& list, float defaultValue, TS50::TRandom& random) {
    if (list.empty()) {
        AmbientValue value;
        value.min = defaultValue;
        list.push_back(value);
    }
    // Not the engine's generator: when a group rerolls depends on when its sound has loaded, and the draws of the
    // scene's hint flyers, which a walk plays, would follow the loader's timing.
    const unsigned chosen = random.GenRandInt32() % static_cast<unsigned>(list.size());
    list[chosen].Roll(random);
    return chosen;
}

enum class Key { kVolume, kDelay, kPause, kPan, kLoop, kFade, kOther };

// The key at the start of a line: letters and the '=' after them, in any case.
Key ReadKey(TextTokenizer& text) {
    static const struct {
        const char* name;
        Key key;
    } kKeys[] = {{"volume", Key::kVolume}, {"delay", Key::kDelay}, {"pause", Key::kPause},
                 {"pan", Key::kPan},       {"loop", Key::kLoop},   {"fade", Key::kFade}};
    char word[8];
    std::size_t length = 0;
    for (; IsLetter(text.Peek()); text.Advance()) {
        if (length + 1 < sizeof(word)) word[length] = static_cast<char>(text.Peek() | 0x20);
        ++length;
    }
    if (length + 1 > sizeof(word) || text.Peek() != '=') return Key::kOther;
    word[length] = 0;
    text.Advance();
    for (const auto& k : kKeys) {
        if (std::strcmp(word, k.name) == 0) return k.key;
    }
    return Key::kOther;
}

}  // namespace

void AmbientValue::Roll(TS50::TRandom& random) { current = isRange ? min + (max - min) * random.GenRandFloat() : min; }

void AmbientGroup::Reroll(TS50::TRandom& random) {
    chosenDelay = Pick(delays, 0.0f, random);
    chosenPause = Pick(pauses, 0.0f, random);
    chosenPan = Pick(pans, 0.0f, random);
    chosenVolume = Pick(volumes, 1.0f, random);
}

std::int32_t AmbientGroup::WaitMs() const {
    const std::vector<AmbientValue>& list = firstWait ? delays : pauses;
    const unsigned chosen = firstWait ? chosenDelay : chosenPause;
    return chosen < list.size() ? SecondsToMs(list[chosen].current) : 0;
}

void AmbientGroup::Update(TS50::TRandom& random) {
    if (!sound) return;
    if (elapsed <= INT32_MAX - kStepMs) elapsed += kStepMs;
    if (!isPlaying) {
        if (elapsed < WaitMs()) return;
        if (loop) fade = kLoopFadeIn;
        playing = sound->Play(loop, fade);
        if (playing) {
            playing->SetVolume(volumes[chosenVolume].current);
            playing->SetPan(pans[chosenPan].current);
        }
        isPlaying = true;
    } else if (!loop && (!playing || playing->IsDonePlaying())) {
        // A play the sound could not start counts as ended, so the group waits and tries again.
        isPlaying = false;
        elapsed = 0;
        Reroll(random);
        firstWait = false;
    }
}

void AmbientSounds::Load(const TString& sceneName, std::unique_ptr<AmbientSounds>& slot) {
    slot.reset();
    slot = std::make_unique<AmbientSounds>(TString(kFolder) + sceneName + ".ini");
}

AmbientSounds::AmbientSounds(const TString& path) : mPath(path) {
    mRandom.InitGenRand(std::random_device{}());
    TextTokenizer text(path);
    if (!text.IsLoaded()) return;
    text.StripComments();
    text.SkipWhitespace();
    if (text.Peek() != '[') {
        if (!text.AtEnd()) {
            TS50::DebugOut(TString::Format("AmbientSounds: \"%s\" line %d: no section \"[name]\"; no ambient sounds",
                                           path, text.GetLine()));
        }
        return;
    }
    text.Advance();
    while (!text.AtEnd()) {
        if (mGroups.size() == kMostGroups) {
            TS50::DebugOut(TString::Format("AmbientSounds: \"%s\" line %d: more than %d sections; the rest are ignored",
                                           path, text.GetLine(), static_cast<int>(kMostGroups)));
            break;
        }
        ReadSection(text);
    }
}

AmbientSounds::~AmbientSounds() {
    for (AmbientGroup& group : mGroups) {
        if (group.playing) group.playing->Kill(kFadeOut);
    }
}

void AmbientSounds::ReadSection(TextTokenizer& text) {
    const int headerLine = text.GetLine();
    char header[TextTokenizer::kLineCapacity];
    text.ReadRestOfLine(header);
    std::size_t length = std::strlen(header);
    while (length > 0 && IsBlank(header[length - 1])) --length;
    if (length > 0 && header[length - 1] == ']') {
        --length;
    } else {
        TS50::DebugOut(TString::Format("AmbientSounds: \"%s\" line %d: section \"%s\" has no closing ']'", mPath,
                                       headerLine, header));
    }
    AmbientGroup group;
    group.name = TString(header, static_cast<std::int32_t>(length));

    for (;;) {
        text.SkipWhitespace();
        if (text.AtEnd()) break;
        if (text.Peek() == '[') {
            text.Advance();
            break;
        }
        switch (ReadKey(text)) {
            case Key::kVolume:
                ReadList(text, group.volumes);
                break;
            case Key::kDelay:
                ReadList(text, group.delays);
                break;
            case Key::kPause:
                ReadList(text, group.pauses);
                break;
            case Key::kPan:
                ReadList(text, group.pans);
                break;
            case Key::kLoop:
                group.loop = ReadInteger(text) == 1;
                break;
            case Key::kFade:
                group.fade = static_cast<float>(ReadNumber(text));
                break;
            case Key::kOther:
                SkipRestOfLine(text, nullptr);
                continue;
        }
        SkipRestOfLine(text, group.name.CStr());
    }

    const TString soundFile = TString("audio/ambient/") + group.name + ".ogg";
    if (TS50::IsAssetTreePath(soundFile.CStr())) {
        group.sound = TS50::TSound::Get(soundFile + "?group=0", false);
    } else {
        TS50::DebugOut(
            TString::Format("AmbientSounds: \"%s\": refused the sound of section \"%s\": it leaves the "
                            "asset tree",
                            mPath, group.name));
    }
    group.Reroll(mRandom);
    group.isPlaying = false;
    group.firstWait = true;
    mGroups.push_back(std::move(group));
}

void AmbientSounds::ReadList(TextTokenizer& text, std::vector<AmbientValue>& list) {
    for (;;) {
        SkipBlanks(text);
        if (IsLineEnd(text.Peek())) return;
        AmbientValue value;
        value.min = static_cast<float>(text.ReadFloat());
        SkipBlanks(text);
        if (text.Peek() == '/') {
            text.Advance();
            value.max = static_cast<float>(ReadNumber(text));
            value.isRange = true;
            SkipBlanks(text);
        }
        value.Roll(mRandom);
        list.push_back(value);
        // A list ends at its line's end, whichever line break the file uses, or at anything but a comma.
        if (text.Peek() != ',') return;
        text.Advance();
    }
}

// Steps to the end of the line. Text left after a known key's value (section given) is logged.
void AmbientSounds::SkipRestOfLine(TextTokenizer& text, const char* section) {
    SkipBlanks(text);
    const int line = text.GetLine();
    std::string rest;
    for (; !IsLineEnd(text.Peek()); text.Advance()) {
        if (rest.size() < 40) rest += text.Peek();
    }
    if (section && !rest.empty()) {
        TS50::DebugOut(TString::Format("AmbientSounds: \"%s\" line %d, section \"%s\": ignored \"%s\" after the value",
                                       mPath, line, section, rest.c_str()));
    }
}

void AmbientSounds::Update() {
    for (AmbientGroup& group : mGroups) group.Update(mRandom);
}

void AmbientSounds::SetVolume(const TString& name, float volume) {
    for (AmbientGroup& group : mGroups) {
        if (group.name == name && group.playing) group.playing->SetVolume(volume);
    }
}

}  // namespace Brassmoor
