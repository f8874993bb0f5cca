/*
 * Reads the images, effects and materials of a Collada document and answers which effect a
 * material uses. Nothing is read until GetEffect is first called; then all libraries are read in
 * order of dependence and the results stay in the reader's maps. A diffuse texture is found
 * through a chain of names: the shading names a sampler, the sampler a surface, and the surface an
 * image. Image files are looked for in the texture folder, or handed to a loader set for the whole
 * program.
 */
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/asset/asset.h"
#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"
#include "core/model/daereader.h"
#include "core/model/daexml.h"
#include "core/render/effect.h"
#include "core/render/surfacetexture.h"
#include "core/render/texture.h"

namespace TS50 {

namespace {

// Mipmap variants share the two values of the plain modes, so the choice of mipmap is not kept.
constexpr TDaeNamedValue kFilterModes[] = {
    {"NONE", 0},
    {"NEAREST", 0},
    {"LINEAR", 1},
    {"NEAREST_MIPMAP_NEAREST", 0},
    {"LINEAR_MIPMAP_NEAREST", 1},
    {"NEAREST_MIPMAP_LINEAR", 1},
    {"LINEAR_MIPMAP_LINEAR", 1},
};

constexpr TDaeNamedValue kWrapModes[] = {
    {"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 0}, {"BORDER", 0}, {"NONE", 0},
};

TColladaImageLoader& ImageLoader() {
    // Built on first use, so a loader can be set even during static initialization. It is shared
    // by all readers and not guarded by a lock, so it should be set before any file is loaded.
    static TColladaImageLoader loader;
    return loader;
}

// The texture asset of the path; when no such file exists yet, a small texture that loads it in the background.
std::shared_ptr<TTexture> LoadImageTexture(const TString& path) {
    // A loader that is set takes over completely: neither the cache lookup nor the fallback below
    // runs.
    if (const TColladaImageLoader& loader = ImageLoader()) return loader(path);
    std::shared_ptr<TTexture> texture = TTexture::Get(path, TAssetNameSource::kData);
    if (!texture) {
        texture = TSurfaceTexture::Create(4, 4, false, 0, false, true);
        std::shared_ptr<TSurfaceTexture> surface = ResolveSurfaceTexture(texture);
        if (!surface) return texture;
        // The path has to be in place before the load is requested, because the request itself
        // carries no name.
        surface->GetData()->name = path;
        surface->RequestLoad(false);
        return texture;
    }
    if (texture->GetLoadState() == kAssetNotLoaded) texture->RequestLoad(false);
    return texture;
}

// The first four numbers of the color child of the named child; missing numbers are 0.
TColor ReadColor(const TiXmlElement& shading, const char* name) {
    const TiXmlElement* child = shading.FirstChildElement(name);
    // The limit of 4 keeps the copy below inside rgba. Without the child the text is empty and the
    // colour is all zeros.
    const std::vector<float> values = DaeParseFloats(child ? DaeChildText(*child, "color") : "", 4);
    float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < values.size(); ++i) rgba[i] = values[i];
    return TColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

}  // namespace

void SetColladaImageLoader(TColladaImageLoader loader) { ImageLoader() = std::move(loader); }

// An unknown name gives 1, the same as LINEAR.
std::int32_t ColladaFilterMode(const TString& name) { return DaeLookUp(kFilterModes, name.CStr(), 1); }

// An unknown name gives 1, the same as WRAP; BORDER and NONE are treated like CLAMP.
std::int32_t ColladaWrapMode(const TString& name) { return DaeLookUp(kWrapModes, name.CStr(), 1); }

// An unknown material leaves the caller's effect as it was, so a default can be passed in. A
// material whose effect does not exist is in the map with null and does overwrite it. The result
// is true in both cases.
bool TColladaReader::GetEffect(const TString& materialId, std::shared_ptr<TEffect>& effect) {
    if (!mMaterialsLoaded) {
        ReadMaterialLibraries();
        mMaterialsLoaded = true;
    }
    const auto it = mEffects.find(materialId);
    if (it != mEffects.end()) effect = it->second;
    return true;
}

std::shared_ptr<TTexture> TColladaReader::FindImage(const TString& id) const {
    const auto it = mImages.find(id);
    return it == mImages.end() ? nullptr : it->second;
}

const TDaeSampler* TColladaReader::FindSampler(const TString& sid) const {
    const auto it = mSamplers.find(sid);
    return it == mSamplers.end() ? nullptr : &it->second;
}

// The order follows the references: effects look up images while they are read, and materials look
// up effects. Read the other way round, those lookups would find nothing.
void TColladaReader::ReadMaterialLibraries() {
    for (const TiXmlElement* library = mRoot.FirstChildElement("library_images"); library;
         library = library->NextSiblingElement("library_images"))
        ReadImagesIn(*library);
    for (const TiXmlElement* library = mRoot.FirstChildElement("library_effects"); library;
         library = library->NextSiblingElement("library_effects"))
        for (const TiXmlElement* effect = library->FirstChildElement("effect"); effect;
             effect = effect->NextSiblingElement("effect"))
            ReadEffect(*effect);
    for (const TiXmlElement* library = mRoot.FirstChildElement("library_materials"); library;
         library = library->NextSiblingElement("library_materials"))
        for (const TiXmlElement* material = library->FirstChildElement("material"); material;
             material = material->NextSiblingElement("material"))
            ReadMaterial(*material);
}

void TColladaReader::ReadImagesIn(const TiXmlElement& parent) {
    for (const TiXmlElement* image = parent.FirstChildElement("image"); image;
         image = image->NextSiblingElement("image"))
        ReadImage(*image);
}

void TColladaReader::ReadImage(const TiXmlElement& image) {
    const TiXmlElement* init = image.FirstChildElement("init_from");
    if (!init) return;
    const TString id = XmlAttribute(image, "id");
    // Exporters write the path on the artist's machine: only its file name is used, looked for in the texture
    // folder.
    std::string file = DaeText(*init);
    // Backslashes are turned first, so that one search for the last slash handles both kinds of
    // path: "C:\art\wood.png" leaves "wood.png".
    for (char& c : file)
        if (c == '\\') c = '/';
    const std::size_t slash = file.rfind('/');
    if (slash != std::string::npos) file.erase(0, slash + 1);
    const TString path = mTextureFolder + "/" + TString(file.c_str());
    // An empty name is tested on its own, because the joined path would then be just the folder
    // and not empty.
    if (file.empty() || !IsAssetTreePath(path.CStr(), "/\\?,=")) {
        DebugOut(TString::Printf("Collada File %s: image %s names no usable file ('%s'); it is left out",
                                 mBaseName.CStr(), id.CStr(), DaeText(*init)));
        return;
    }
    mImages[id] = LoadImageTexture(path);
}

void TColladaReader::ReadEffect(const TiXmlElement& element) {
    const TString id = XmlAttribute(element, "id");
    // Images can be declared in the effect and in its profile as well as in the library. They are
    // read before the surfaces, and the surfaces before the samplers, since each step looks up
    // what the one before it stored.
    ReadImagesIn(element);
    const TiXmlElement* profile = element.FirstChildElement("profile_COMMON");
    if (!profile) return;
    ReadImagesIn(*profile);
    ReadSurfaces(*profile);
    ReadSamplers(*profile);

    const TiXmlElement* technique = profile->FirstChildElement("technique");
    const TiXmlElement* shading = nullptr;
    // The list decides, not the document: a technique holding both phong and lambert uses lambert.
    for (const char* name : {"lambert", "constant", "phong", "blinn"}) {
        shading = technique ? technique->FirstChildElement(name) : nullptr;
        if (shading) break;
    }
    if (!shading) {
        DebugOut(TString::Printf(
            "Collada File %s: effect %s has no lambert, constant, phong or blinn technique; it makes no effect",
            mBaseName.CStr(), id.CStr()));
        return;
    }
    std::shared_ptr<TEffect> effect = T3dEffect::Create();
    auto& lit = static_cast<T3dEffect&>(*effect);
    // Only "constant" gets shade mode 1; the other three models share mode 2.
    lit.SetShadeMode(std::strcmp(shading->Value(), "constant") == 0 ? 1 : 2);
    ReadShading(id, *shading, lit);
    lit.SetCullMode(1);
    mEffects[id] = effect;
}

void TColladaReader::ReadSurfaces(const TiXmlElement& profile) {
    for (const TiXmlElement* param = profile.FirstChildElement("newparam"); param;
         param = param->NextSiblingElement("newparam")) {
        const TiXmlElement* surface = param->FirstChildElement("surface");
        // A surface becomes a second name for its image in the same map, which lets ReadSamplers
        // find it with FindImage. When the image is missing, null is stored under the sid.
        if (surface) mImages[XmlAttribute(*param, "sid")] = FindImage(TString(DaeChildText(*surface, "init_from")));
    }
}

void TColladaReader::ReadSamplers(const TiXmlElement& profile) {
    for (const TiXmlElement* param = profile.FirstChildElement("newparam"); param;
         param = param->NextSiblingElement("newparam")) {
        const TiXmlElement* sampler = param->FirstChildElement("sampler2D");
        if (!sampler) continue;
        // The maps are shared by all effects, so a sid used again replaces the earlier record.
        // ReadEffect therefore reads an effect's shading right after its samplers, before another
        // effect can change them.
        TDaeSampler& record = mSamplers[XmlAttribute(*param, "sid")];
        record.texture = FindImage(TString(DaeChildText(*sampler, "source")));
        record.filter = ColladaFilterMode(TString(DaeChildText(*sampler, "magfilter")));
        record.wrapS = ColladaWrapMode(TString(DaeChildText(*sampler, "wrap_s")));
        record.wrapT = ColladaWrapMode(TString(DaeChildText(*sampler, "wrap_t")));
    }
}

void TColladaReader::ReadShading(const TString& effectId, const TiXmlElement& shading, T3dEffect& effect) {
    TMaterial material;
    material.emissive = ReadColor(shading, "emission");
    material.ambient = ReadColor(shading, "ambient");
    material.specular = ReadColor(shading, "specular");
    const TiXmlElement* shininess = shading.FirstChildElement("shininess");
    material.power = shininess ? std::strtof(DaeChildText(*shininess, "float"), nullptr) : 0.0f;

    const TiXmlElement* diffuse = shading.FirstChildElement("diffuse");
    const TiXmlElement* texture = diffuse ? diffuse->FirstChildElement("texture") : nullptr;
    if (texture) {
        // The texture takes the place of the diffuse colour, so the material is white. This holds
        // even when the sampler turns out to be missing.
        material.diffuse = TColor(1.0f, 1.0f, 1.0f, 1.0f);
        const TString sid = XmlAttribute(*texture, "texture");
        if (const TDaeSampler* sampler = FindSampler(sid)) {
            effect.SetTexture(sampler->texture);
            effect.SetTextureFilter(sampler->filter);
            effect.SetAddressModes(sampler->wrapS, sampler->wrapT);
        } else {
            // Its filter and wrap would be -1, which no texture stage knows: the effect keeps its own sampling.
            DebugOut(TString::Printf(
                "Collada File %s: effect %s: the diffuse texture names sampler %s, which no sampler2D defines",
                mBaseName.CStr(), effectId.CStr(), sid.CStr()));
        }
    } else {
        material.diffuse = ReadColor(shading, "diffuse");
    }
    // The material is handed over once, after all of its colours and the power are filled in.
    effect.SetMaterial(material);
}

void TColladaReader::ReadMaterial(const TiXmlElement& element) {
    const TString id = XmlAttribute(element, "id");
    const TiXmlElement* instance = element.FirstChildElement("instance_effect");
    if (!instance) {
        DebugOut(TString::Printf("Collada File %s: material %s instances no effect", mBaseName.CStr(), id.CStr()));
        return;
    }
    const TString effectId = ColladaReferenceId(instance->Attribute("url"));
    const auto it = mEffects.find(effectId);
    if (it == mEffects.end())
        DebugOut(TString::Printf("Collada File %s: material %s instances effect %s, which does not exist",
                                 mBaseName.CStr(), id.CStr(), effectId.CStr()));
    // Materials are entered in the same map as effects, so one lookup by material id is enough for
    // GetEffect. Several materials that name the same effect share one object, and a change to it
    // shows in all of them.
    mEffects[id] = it == mEffects.end() ? nullptr : it->second;
}

}  // namespace TS50
