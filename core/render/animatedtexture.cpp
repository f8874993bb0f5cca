/*
 * Turns a sprite animation file, XML or the older binary form, into a texture that draws one frame
 * at a time and owns named timelines. Get or an asset factory makes an unloaded object; Process
 * then reads the file, finds its sheet picture and gives each frame a texture, cut from the sheet
 * or taken from an atlas. Frame records and frame textures are parallel lists sharing one index,
 * which drawing relies on. Most frame queries load on demand through EnsureLoaded, while the pixel
 * calls work on what is already there. The current frame is shared state that must be set before
 * drawing or measuring.
 */
#include "core/render/animatedtexture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/file/xmlcheck.h"
#include "core/render/surfacetexture.h"

namespace TS50 {

namespace {

// The text after the option key up to the next '?' or ','; empty when the options lack the key.
TString OptionValue(const TString& options, const char* key) {
    // The key is matched as plain text anywhere in the options and its first occurrence wins. For
    // "?keepsurface,mask=m.png,norotate" and the key "mask=", the value starts after the '=' and
    // stops at the next comma, giving "m.png".
    const std::string text = options.CStr();
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return TString();
    const std::size_t start = at + std::strlen(key);
    const std::size_t end = text.find_first_of("?,", start);
    return TString(text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
}

// A substring test, so an option whose name contains another option's name switches on both. Keep
// this in mind when adding options.
bool HasOption(const TString& options, const char* option) { return options.Find(option) >= 0; }

// Whether the setting "animreadoldscript" is on, read once for the run.
bool ReadsOldScript() {
    static const bool on = GetSettingBool("animreadoldscript");
    return on;
}

// Expects one space between numbers. "1 0 0 1 5 7" fills all six; a text that ends early leaves
// the remaining elements as the caller set them. A doubled space shifts the values, because the
// step goes just past the first space found: "1  0" reads as 1, 0, 0.
void ReadXform(const char* text, float xform[6]) {
    for (int i = 0; i < 6; ++i) {
        xform[i] = static_cast<float>(std::atof(text));
        text = std::strchr(text, ' ');
        if (!text) break;
        ++text;
    }
}

}  // namespace

// The data block exists from construction on, so the methods use mData without a null check, even
// before loading.
TAnimatedTexture::TAnimatedTexture() : mData(std::make_unique<TAnimatedTextureData>()) {}

TAnimatedTexture::~TAnimatedTexture() = default;

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Get(const TString& name, bool loadNow, TAssetNameSource source) {
    // Done before the name reaches the file system or the cache, so a refused name has no effect
    // beyond the log line.
    if (source == TAssetNameSource::kData && !IsAssetTreePath(name.CStr(), "/\\?,=")) {
        DebugOut(
            TString::Format("TAnimatedTexture::Get: refused %s: names from data stay inside the asset tree", name));
        return nullptr;
    }
    // The name is split so that lower-casing and the extension touch just the base:
    // "Hero?norotate" becomes "hero.xml?norotate". The options keep their case and their leading
    // '?'.
    const std::int32_t mark = name.FindChar('?');
    TString base = mark < 0 ? name : name.Substring(0, mark);
    const TString options = mark < 0 ? TString() : name.Substring(mark);
    base.ToLower();
    if (!base.EndsWith(".xml") && !base.EndsWith(".anm")) base += ".xml";
    if (!FileExists(base)) return nullptr;
    const TString resolved = base + options;

    TAssetManager* manager = GetAssetManager();
    if (manager) {
        // The lookup key includes the options, so the same file asked for with different options
        // gives separate textures.
        if (TAssetPtr cached = manager->FindAsset(resolved)) return AssetCast<TAnimatedTexture>(cached);
    }
    // Checked before the texture is made, so a missing mask picture leaves nothing behind in the
    // asset manager.
    if (HasOption(options, "mask=") && FindTextureFile(OptionValue(options, "mask=")).IsEmpty()) return nullptr;

    std::shared_ptr<TAnimatedTexture> texture = Make(resolved);
    // Added before the load is requested, so a second Get for the same name during loading can
    // find this object instead of making another.
    if (manager) manager->AddAsset(resolved, texture, false);
    // "proxyload" keeps the texture out of the load queue; with loadNow the EnsureLoaded call
    // below still loads it.
    if (!HasOption(options, "proxyload")) texture->RequestLoad(loadNow);
    if (loadNow) texture->EnsureLoaded();
    return texture;
}

// Touches no file: it only records the name and the options that matter before loading. The full
// name with its options is kept because the loading steps parse it again.
std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Make(const TString& resolvedName) {
    auto texture = std::make_shared<TAnimatedTexture>();
    TAnimatedTextureData& data = *texture->mData;
    data.assetName = resolvedName;
    const std::int32_t mark = resolvedName.FindChar('?');
    if (mark >= 0) {
        const TString options = resolvedName.Substring(mark);
        data.keepSurface = HasOption(options, "keepsurface");
        data.noRotate = HasOption(options, "norotate");
        // Kept here so that LoadAnimationFile can put it in place of the picture named in the
        // animation file.
        if (HasOption(options, "image=")) data.imageName = OptionValue(options, "image=");
    }
    return texture;
}

void TAnimatedTexture::RegisterFactories(TAssetManager& manager) {
    // The asset manager gets the object at once and the load is queued, never waited for here.
    // Make is used rather than Get, so the factory itself neither searches nor fills the cache.
    const TAssetFactory factory = [](const TString& fileName) -> TAssetPtr {
        std::shared_ptr<TAnimatedTexture> texture = Make(fileName);
        if (!HasOption(fileName, "proxyload")) texture->RequestLoad(false);
        return texture;
    };
    manager.RegisterFactory("xml", factory);
    manager.RegisterFactory("anm", factory);
}

std::shared_ptr<TKeyFramedAnimation> TAnimatedTexture::FindAnimation(const TString& name) {
    EnsureLoaded();
    const auto found = mData->timelines.find(name);
    return found == mData->timelines.end() ? nullptr : found->second;
}

// Takes the name between the first '<' and the first '>': "<walk>" has them at 0 and 5, so four
// characters from position 1 give "walk". A selector without such a pair, or with them reversed,
// finds nothing.
std::shared_ptr<TAsset> TAnimatedTexture::FindAnyElement(const TString& selector) {
    const std::int32_t open = selector.FindChar('<'), close = selector.FindChar('>');
    if (open < 0 || close <= open) return nullptr;
    return FindAnimation(selector.Substring(open + 1, close - open - 1));
}

std::int32_t TAnimatedTexture::GetFrameCount() {
    EnsureLoaded();
    return static_cast<std::int32_t>(mData->frames.size());
}

// The bound is the texture list, not the frame list, since the two can differ in length: after a
// "proxyload" load the frames are known but no textures exist until the atlas supplies them.
std::shared_ptr<TTexture> TAnimatedTexture::GetFrameTexture(std::int32_t index) {
    EnsureLoaded();
    if (index < 0 || static_cast<std::size_t>(index) >= mData->frameTextures.size()) return nullptr;
    return mData->frameTextures[static_cast<std::size_t>(index)];
}

// When the frame texture reports no source rectangle it counts as a whole picture, hence the full
// 0, 0, 1, 1 and not rotated. On a false return the outputs are left untouched.
bool TAnimatedTexture::GetFrameUV(std::int32_t index, float uvRect[4], bool* rotated) {
    std::shared_ptr<TTexture> frame = GetFrameTexture(index);
    if (!frame) return false;
    if (frame->GetSourceRect(uvRect, rotated)) return true;
    uvRect[0] = uvRect[1] = 0.0f;
    uvRect[2] = uvRect[3] = 1.0f;
    *rotated = false;
    return true;
}

void TAnimatedTexture::SetCurrentFrame(std::int32_t index) {
    // The frame count is needed for the upper bound, so setting a frame, even -1, can trigger the
    // load. An index out of range keeps the previous frame.
    if (index < -1 || index >= GetFrameCount()) return;
    mData->currentFrame = index;
}

// The pointer leads into the frame vector and is valid only until a load replaces the frames, so
// don't keep it.
const TAnimationFrame* TAnimatedTexture::GetFrameInfo(std::int32_t index) {
    if (index < 0 || index >= GetFrameCount()) return nullptr;
    return &mData->frames[static_cast<std::size_t>(index)];
}

void TAnimatedTexture::GetFrameRegistration(std::int32_t index, std::int32_t* x, std::int32_t* y) {
    const TAnimationFrame* frame = GetFrameInfo(index);
    *x = frame ? frame->regx : 0;
    *y = frame ? frame->regy : 0;
}

// The record holds a position and a size, the result holds edges: x 32, y 0, width 16, height 24
// gives (32, 0, 48, 24).
TRect TAnimatedTexture::GetFrameRect(std::int32_t index) {
    const TAnimationFrame* frame = GetFrameInfo(index);
    if (!frame) return TRect(0, 0, 0, 0);
    return TRect(frame->x, frame->y, frame->x + frame->width, frame->y + frame->height);
}

void TAnimatedTexture::EnsureLoaded() {
    // Loading adds timelines that need shared_from_this, so an object not held by a shared_ptr, or
    // one being destroyed, is not loaded. Only the not-loaded state starts a load; in other states
    // the call goes on with the data as it is.
    if (GetLoadState() == kAssetNotLoaded && !weak_from_this().expired()) LoadNow();
    if (mData->atlas && mData->atlas->GetLoadState() == kAssetNotLoaded) mData->atlas->LoadNow();
}

// The names follow the "base[index]" pattern, without options, that BuildFrameTextures also uses.
// The result of each lookup is stored even when empty, so the positions still match the frame
// list.
void TAnimatedTexture::GetAtlasFrameTextures() {
    const TString base = GetBaseName();
    for (std::size_t i = 0; i < mData->frames.size(); ++i)
        mData->frameTextures.push_back(FindCachedTexture(TString::Format("%s[%d]", base, static_cast<int>(i))));
}

// With an atlas set, the sheet is left alone even if it is still held. Restore uses the same
// condition; change both together so that each released sheet is also restored.
void TAnimatedTexture::Release() {
    if (!mData->atlas && mData->sheet) mData->sheet->Release();
}

void TAnimatedTexture::Restore() {
    if (!mData->atlas && mData->sheet) mData->sheet->Restore();
}

bool TAnimatedTexture::Process() {
    // The order matters: the animation file yields the picture name and folder that LoadSheet
    // needs.
    if (!LoadAnimationFile() || !LoadSheet()) return false;
    if (HasOption(mData->assetName, "proxyload")) return true;  // the atlas hands the frames over
    // LoadSheet succeeds without setting a sheet when an atlas already has the frames, so an empty
    // sheet here means that the textures must be looked up by name.
    if (mData->sheet)
        BuildFrameTextures();
    else
        GetAtlasFrameTextures();
    return true;
}

bool TAnimatedTexture::LoadAnimationFile() {
    TAnimatedTextureData& data = *mData;
    const bool oldScript = ReadsOldScript();
    const std::int32_t mark = data.assetName.FindChar('?');
    TString file = mark < 0 ? data.assetName : data.assetName.Substring(0, mark);
    const TString options = mark < 0 ? TString() : data.assetName.Substring(mark);
    // A name that doesn't exist as written is tried with an extension added: ".xml" first, then
    // ".anm" if the old-script setting is on.
    if (!FileExists(file)) {
        if (FileExists(file + ".xml"))
            file += ".xml";
        else if (oldScript && FileExists(file + ".anm"))
            file += ".anm";
        else
            return false;
    }
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return false;
    const TString lowered = file.Lowered();
    // Both readers overwrite these names with the ones in the file, so values set beforehand are
    // saved here and put back after the read, where they win.
    const TString imageArgument = data.imageName, maskArgument = data.maskName;
    bool read = false;
    if (lowered.Find(".xml") >= 0)
        read = ReadXml(bytes);
    else if (lowered.EndsWith(".anm") || (oldScript && lowered.Find(".anm") >= 0))
        read = ReadAnm(bytes);  // asked for by name, or found by the old-script probe
    if (!read) return false;

    // Walks to the last separator of either kind. For "anim/hero/walk.xml" the separators are at 4
    // and 9, so the folder is "anim/hero/".
    const std::int32_t step = file.FindFirstOf("/\\", TString::kDefaultPos);
    std::int32_t lastStep = -1;
    for (std::int32_t at = step; at >= 0; at = file.FindFirstOf("/\\", at + 1)) lastStep = at;
    data.folder = lastStep < 0 ? TString() : file.Substring(0, lastStep + 1);
    if (imageArgument.IsNotEmpty()) data.imageName = imageArgument;
    if (maskArgument.IsNotEmpty()) data.maskName = maskArgument;
    // The sheet names come from the file: they must stay inside the asset tree like any name read from data.
    for (const TString* name : {&data.imageName, &data.maskName}) {
        if (name->IsNotEmpty() && !IsAssetTreePath(name->CStr(), "/\\?,=")) {
            DebugOut(TString::Format("Animation %s refused: its picture %s lies outside the asset tree", data.assetName,
                                     *name));
            return false;
        }
    }
    // Added after the path check, which should see the bare picture name. LoadSheet splits the
    // options off again and passes them to the sheet's own load.
    data.imageName += options;
    return true;
}

// Both readers hand their frames over here so that the maximum sizes always belong to the current
// frames. The maxima start at zero, so negative sizes don't affect them.
void TAnimatedTexture::TakeFrames(std::vector<TAnimationFrame> frames) {
    mData->frames = std::move(frames);
    mData->maxFrameWidth = mData->maxFrameHeight = 0;
    for (const TAnimationFrame& frame : mData->frames) {
        mData->maxFrameWidth = std::max(mData->maxFrameWidth, frame.width);
        mData->maxFrameHeight = std::max(mData->maxFrameHeight, frame.height);
    }
}

void TAnimatedTexture::AddTimeline(const std::shared_ptr<TKeyFramedAnimation>& timeline) {
    // Requires the texture to be held by a shared_ptr; shared_from_this throws otherwise. A later
    // timeline of the same name replaces the earlier one in the map.
    timeline->SetOwner(std::static_pointer_cast<TAnimatedTexture>(shared_from_this()));
    mData->timelines[timeline->GetName()] = timeline;
}

// The fallback for files without timelines of their own: one key frame per frame, in file order,
// under the name "main". The frames must have been taken first, or the timeline would be empty.
void TAnimatedTexture::MakeMainTimeline() {
    auto main = std::make_shared<TKeyFramedAnimation>("main", 50);
    for (std::size_t i = 0; i < mData->frames.size(); ++i) {
        T2dKeyFrame keyFrame;
        keyFrame.kind = T2dKeyFrame::kFrame;
        keyFrame.frame = static_cast<std::int32_t>(i);
        keyFrame.time = kKeyFrameDefaultTime;
        main->AddKeyFrame(keyFrame);
    }
    AddTimeline(main);
}

bool TAnimatedTexture::ReadAnm(const std::string& bytes) {
    TAnmContents contents;
    std::string why;
    // Nothing is copied until the whole file has been read successfully, so a bad file leaves the
    // texture's data as it was.
    if (!ReadAnmFile(bytes.data(), bytes.size(), contents, &why)) {
        DebugOut(TString::Format("Animation %s is not a valid .anm file: %s", mData->assetName, why.c_str()));
        return false;
    }
    TAnimatedTextureData& data = *mData;
    data.sequenceName = contents.sequenceName;
    data.source = contents.source;
    data.regx = contents.regx;
    data.regy = contents.regy;
    data.sheetWidth = contents.sheetWidth;
    data.sheetHeight = contents.sheetHeight;
    data.imageName = contents.imageName;
    data.maskName = contents.maskName;
    // Moves the frame list out of contents, so contents.frames must not be read after this.
    TakeFrames(std::move(contents.frames));
    if (contents.hasScript)
        data.scriptText = contents.script;
    else
        MakeMainTimeline();
    return true;
}

// Fields are stored as they are read, so a failure further down leaves the names and sheet size
// already changed; the frames are handed over only once the whole list is read. The timelines come
// after the frames because the fallback timeline is built from them.
bool TAnimatedTexture::ReadXml(const std::string& text) {
    TAnimatedTextureData& data = *mData;
    TiXmlDocument document;
    if (!ParseXml(document, text.data(), text.size(), data.assetName)) {
        DebugOut(TString::Format("Animation %s is not valid XML: %s", data.assetName, document.ErrorDesc()));
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        DebugOut(TString::Format("Animation %s does not contain a sequence node", data.assetName));
        return false;
    }
    data.sequenceName = XmlAttribute(*root, "name");
    data.source = XmlAttribute(*root, "source");
    const TiXmlElement* image = root->FirstChildElement("img");
    if (!image) {
        DebugOut(TString::Format("Animation %s does not contain an img node", data.assetName));
        return false;
    }
    // The presence of "regx" decides for both values; a "regy" on its own is ignored. The frames
    // below follow the same rule.
    if (image->Attribute("regx")) {
        data.regx = XmlIntAttribute(*image, "regx");
        data.regy = XmlIntAttribute(*image, "regy");
    }
    if (image->Attribute("w")) data.sheetWidth = XmlIntAttribute(*image, "w");
    if (image->Attribute("h")) data.sheetHeight = XmlIntAttribute(*image, "h");
    data.imageName = XmlAttribute(*image, "name");
    data.maskName = XmlAttribute(*image, "mask");

    const TiXmlElement* list = root->FirstChildElement("framelist");
    if (!list) {
        DebugOut(TString::Format("Animation %s does not contain a framelist node", data.assetName));
        return false;
    }
    std::vector<TAnimationFrame> frames;
    for (const TiXmlElement* element = list->FirstChildElement("frame"); element;
         element = element->NextSiblingElement("frame")) {
        TAnimationFrame frame;
        frame.x = XmlIntAttribute(*element, "x");
        frame.y = XmlIntAttribute(*element, "y");
        frame.width = XmlIntAttribute(*element, "w");
        frame.height = XmlIntAttribute(*element, "h");
        frame.name = XmlAttribute(*element, "name");
        const char* alpha = element->Attribute("alpha");
        // A missing or empty alpha means fully opaque.
        frame.alpha = alpha && *alpha ? static_cast<float>(std::atof(alpha)) : 1.0f;
        // Points into the vector and is used only before the push_back below, which may move the
        // elements.
        const TAnimationFrame* previous = frames.empty() ? nullptr : &frames.back();
        // Registration carries over from frame to frame: if frame 0 sets regx 10, frame 1 sets
        // none and frame 2 sets 4, they get 10, 10 and 4. The transform is inherited likewise, but
        // alpha and anchors are not.
        if (element->Attribute("regx")) {
            frame.regx = XmlIntAttribute(*element, "regx");
            frame.regy = XmlIntAttribute(*element, "regy");
        } else if (previous) {
            frame.regx = previous->regx;
            frame.regy = previous->regy;
        }
        if (const char* xform = element->Attribute("xform"))
            ReadXform(xform, frame.xform);
        else if (previous)
            std::copy(previous->xform, previous->xform + 6, frame.xform);
        for (const TiXmlElement* anchor = element->FirstChildElement("anchor"); anchor;
             anchor = anchor->NextSiblingElement("anchor"))
            frame.anchors.push_back(
                {XmlAttribute(*anchor, "name"), XmlIntAttribute(*anchor, "x"), XmlIntAttribute(*anchor, "y")});
        frames.push_back(std::move(frame));
    }
    if (frames.empty()) {
        DebugOut(TString::Format("Animation %s does not contain any frames!", data.assetName));
        return false;
    }
    TakeFrames(std::move(frames));

    // Emptied first so that the check after the loop sees only this file's timelines.
    data.timelines.clear();
    for (const TiXmlElement* timeline = root->FirstChildElement("timeline"); timeline;
         timeline = timeline->NextSiblingElement("timeline"))
        AddTimeline(TKeyFramedAnimation::ReadTimeline(*timeline));
    if (data.timelines.empty()) MakeMainTimeline();

    if (ReadsOldScript()) {
        if (const TiXmlElement* script = root->FirstChildElement("script")) {
            data.scriptText = XmlAttribute(*script, "luascript");
            // The attribute takes precedence; the element's text is used only when the attribute
            // is empty.
            if (data.scriptText.IsEmpty() && script->GetText()) data.scriptText = script->GetText();
        }
    }
    return true;
}

bool TAnimatedTexture::LoadSheet() {
    TAnimatedTextureData& data = *mData;
    // Only the first frame's name is probed, and its presence stands for the whole set. The sheet
    // stays empty, which Process takes as the sign to use the atlas.
    if (FindCachedTexture(GetBaseName() + "[0]")) return true;  // an atlas supplies the frames
    const std::int32_t mark = data.imageName.FindChar('?');
    const TString image = mark < 0 ? data.imageName : data.imageName.Substring(0, mark);
    // The options follow the loader's own, so their '?' turns into a comma: "hero.png?norotate" is
    // requested as "hero.png?noqueue,norotate".
    const TString extra = mark < 0 ? TString() : TString(",") + data.imageName.Substring(mark + 1);
    std::shared_ptr<TTexture> sheet;
    if (data.maskName.IsNotEmpty()) {
        // The picture is looked for beside the animation file first, then by the name exactly as
        // given. The mask follows the same rule, and both must come from the same attempt.
        sheet = TSurfaceTexture::LoadWithMask(data.folder + image + "?alpha,noqueue" + extra,
                                              data.folder + data.maskName, false);
        if (!sheet) sheet = TSurfaceTexture::LoadWithMask(image + "?alpha,noqueue" + extra, data.maskName, false);
    } else {
        sheet = TSurfaceTexture::LoadFromFile(data.folder + image + "?noqueue" + extra, false);
        if (!sheet) sheet = TSurfaceTexture::LoadFromFile(image + "?noqueue" + extra, false);
    }
    if (!sheet) return false;
    // The frames are cut right after this and need the sheet's real size, so an unloaded sheet is
    // processed here and now, and its state is set by hand to match.
    if (sheet->GetLoadState() != kAssetLoaded) {
        if (!sheet->Process()) return false;
        sheet->SetLoadState(kAssetLoaded);
    }
    data.sheet = sheet;
    // Kept separately so that HasAlpha can still answer after DropSheet has let the sheet go.
    data.hasAlpha = sheet->HasAlpha();
    return true;
}

// Each frame gets a texture that refers to a rectangle of the shared sheet. The bounds test
// subtracts the size from the sheet instead of adding it to the position, so large file values
// cannot overflow: in a sheet 128 wide, a frame 32 wide fits up to x 96.
void TAnimatedTexture::BuildFrameTextures() {
    TAnimatedTextureData& data = *mData;
    const TString base = GetBaseName();
    // Signed on purpose: for a frame wider than the sheet the difference in the test goes
    // negative, and every x from 0 up is then rejected. Unsigned values would wrap to a huge
    // limit.
    const auto sheetWidth = static_cast<std::int32_t>(data.sheet->GetWidth());
    const auto sheetHeight = static_cast<std::int32_t>(data.sheet->GetHeight());
    data.frameTextures.clear();
    for (std::size_t i = 0; i < data.frames.size(); ++i) {
        const TAnimationFrame& frame = data.frames[i];
        const TString name = TString::Format("%s[%d]", base, static_cast<int>(i));
        // A frame that is empty or reaches outside the sheet would draw nothing or another frame's pixels.
        if (frame.width <= 0 || frame.height <= 0 || frame.x < 0 || frame.y < 0 || frame.x > sheetWidth - frame.width ||
            frame.y > sheetHeight - frame.height) {
            DebugOut(TString::Format("Animation %s: frame %d (%d,%d %dx%d) lies outside its %dx%d sheet; not drawn",
                                     data.assetName, static_cast<int>(i), frame.x, frame.y, frame.width, frame.height,
                                     sheetWidth, sheetHeight));
            // The empty entry holds the place, so that later textures keep the same index as their
            // frame records.
            data.frameTextures.push_back(nullptr);
            continue;
        }
        data.frameTextures.push_back(TProxyTexture::Create(
            name, TRect(frame.x, frame.y, frame.x + frame.width, frame.y + frame.height), data.sheet, false));
    }
}

void TAnimatedTexture::Draw(const TDrawSpec& spec) {
    // Tested before EnsureLoaded, so a texture set to show nothing doesn't load just for being
    // drawn.
    if (mData->currentFrame == -1) return;
    EnsureLoaded();
    const std::int32_t index = mData->currentFrame;
    std::shared_ptr<TTexture> texture = GetFrameTexture(index);
    if (!texture) return;
    // No bounds check is needed: a texture was found at this index, and the texture list has one
    // entry per frame.
    const TAnimationFrame& frame = mData->frames[static_cast<std::size_t>(index)];
    TDrawSpec copy = PlaceFrame(frame, spec);
    // Multiplied into a copy, so the caller's spec is unchanged; 0.5 in the spec and 0.5 in the
    // frame draw at 0.25.
    copy.alpha *= frame.alpha;
    texture->Draw(copy);
}

void TAnimatedTexture::CopyPixels(std::int32_t x, std::int32_t y, const TRect* sourceRect,
                                  const std::shared_ptr<TTexture>& destination) {
    // Uses the current frame's texture even when the sheet is held, unlike the calls that go
    // through PixelTarget. With no current frame it does nothing.
    if (std::shared_ptr<TTexture> frame = GetCurrentFrameTexture()) frame->CopyPixels(x, y, sourceRect, destination);
}

// Never loads, so before loading it returns null and its callers do nothing. With a sheet held,
// the target is the whole picture, so changes reach every frame cut from it. The pointer is
// borrowed from mData.
TTexture* TAnimatedTexture::PixelTarget() const {
    if (mData->sheet) return mData->sheet.get();
    const std::int32_t index = mData->currentFrame;
    if (index < 0 || static_cast<std::size_t>(index) >= mData->frameTextures.size()) return nullptr;
    return mData->frameTextures[static_cast<std::size_t>(index)].get();
}

bool TAnimatedTexture::Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) {
    TTexture* target = PixelTarget();
    return target && target->Lock(pixels, pitch, mode);
}

void TAnimatedTexture::Unlock() {
    // The target is worked out afresh, not remembered from Lock. Between the two calls the sheet
    // must not be dropped and, without a sheet, the current frame must not change, or another
    // texture would be unlocked.
    if (TTexture* target = PixelTarget()) target->Unlock();
}

std::uint32_t TAnimatedTexture::GetWidth() const {
    // The const is cast away because GetFrameInfo may load the file. The size is that of the
    // current frame, not of the sheet, and 0 when no frame is shown.
    auto* self = const_cast<TAnimatedTexture*>(this);
    const TAnimationFrame* frame = self->GetFrameInfo(mData->currentFrame);
    return frame ? static_cast<std::uint32_t>(frame->width) : 0;
}

std::uint32_t TAnimatedTexture::GetHeight() const {
    auto* self = const_cast<TAnimatedTexture*>(this);
    const TAnimationFrame* frame = self->GetFrameInfo(mData->currentFrame);
    return frame ? static_cast<std::uint32_t>(frame->height) : 0;
}

void TAnimatedTexture::Clear() {
    if (TTexture* target = PixelTarget()) target->Clear();
}

bool TAnimatedTexture::Save(const TString& fileName, float quality) {
    TTexture* target = PixelTarget();
    return target && target->Save(fileName, quality);
}

bool TAnimatedTexture::IsRotated() const {
    const std::int32_t index = mData->currentFrame;
    // Reads the list directly without loading, so the answer is false until the frame textures
    // exist.
    if (index < 0 || static_cast<std::size_t>(index) >= mData->frameTextures.size()) return false;
    const std::shared_ptr<TTexture>& frame = mData->frameTextures[static_cast<std::size_t>(index)];
    return frame && frame->IsRotated();
}

TMat3 FrameTransform(const TAnimationFrame& frame) {
    return TMat3(frame.xform[0], frame.xform[1], 0.0f, frame.xform[2], frame.xform[3], 0.0f, frame.xform[4],
                 frame.xform[5], 1.0f);
}

TDrawSpec PlaceFrame(const TAnimationFrame& frame, const TDrawSpec& spec) {
    TDrawSpec placed = spec;
    // An anchor given by the caller wins over the frame's registration point. Otherwise the flag
    // is set along with the value, so that the spec is marked as having one.
    if (!(placed.flags & TDrawSpec::kAnchor)) {
        placed.flags |= TDrawSpec::kAnchor;
        placed.anchor = TVec2(static_cast<float>(frame.regx), static_cast<float>(frame.regy));
    }
    // The argument order is significant, as matrix products don't commute. Frames without a
    // transform skip the multiplication and keep the spec's own.
    if (frame.HasTransform()) placed.transform = Mat3Multiply(FrameTransform(frame), placed.transform);
    return placed;
}

std::shared_ptr<TKeyFramedAnimation> GetTextureAnimation(const TString& fileName, const TString& timelineName,
                                                         bool loadNow) {
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(fileName, loadNow);
    // A missing texture and an unknown timeline name both come back as empty, so callers can't
    // tell them apart.
    return texture ? texture->FindAnimation(timelineName) : nullptr;
}

std::shared_ptr<TAnimation> TAnimation::GetFromReference(const TString& reference, bool noProxy) {
    // Searches from the end, so the last pair of brackets counts. "hero.xml<walk>?norotate" splits
    // into the file "hero.xml", the name "walk" and the rest "?norotate", and is loaded as
    // "hero.xml?norotate".
    const std::int32_t open = reference.FindChar('<', TStringFlags(TStringFlags::kBackwards));
    const std::int32_t close = reference.FindChar('>', TStringFlags(TStringFlags::kBackwards));
    if (open < 0 || close < 0 || close < open) return nullptr;
    const TString file = reference.Substring(0, open);
    const TString name = reference.Substring(open + 1, close - open - 1);
    const TString rest = reference.Substring(close + 1);

    // The resolved name only decides which kind of container this is; the load itself gets the
    // name as written.
    const TString resolved = ResolveAssetFileName(file).Lowered();
    if (resolved.Find(".xml") >= 0 || resolved.Find(".anm") >= 0)
        return GetTextureAnimation(file + rest, name, noProxy);

    TAssetManager* manager = GetAssetManager();
    TAssetPtr container = manager ? manager->LoadAsset(file + rest, noProxy, true) : nullptr;
    if (!container) return nullptr;
    if (container->GetLoadState() == kAssetLoaded)
        return AssetCast<TAnimation>(container->FindAnyElement(TString("<") + name + ">"));
    // A container that is still not loaded can't be searched. A caller that refuses proxies gets
    // nothing; others get a proxy that keeps the reference and holds the container.
    if (noProxy) return nullptr;
    return std::make_shared<TProxyAnimation>(reference, std::move(container));
}

}  // namespace TS50
