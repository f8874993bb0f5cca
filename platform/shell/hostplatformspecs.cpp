// System specs: the capability summary and the system report it draws on. The report "user:dxdiag.xml" is
// written here from /proc, uname and the GL strings, under the element names the summary reads.
#include <sys/utsname.h>
#include <tinyxml.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/file/xmlcheck.h"
#include "core/system/platform.h"
#include "host/d3d9/direct3d.h"
#include "host/dsound/output.h"
#include "host/framework/framework.h"
#include "host/video/sdlsurface.h"
#include "platform/render/dxerror.h"
#include "platform/shell/hostplatformdata.h"

namespace TS50 {

namespace {

// TinyXML's InsertEndChild stores a copy of the node, so the text has to be in element before
// element goes into the parent, and the local may end with this call. Empty text is written as
// "none", so an element added here has a text child even when its fact is unknown.
void AddText(TiXmlElement* parent, const char* name, const std::string& text) {
    TiXmlElement element(name);
    element.InsertEndChild(TiXmlText(text.empty() ? "none" : text.c_str()));
    parent->InsertEndChild(element);
}

std::string Hex(std::uint32_t value) { return TString::Format("%x", value).CStr(); }

// The value of the first "key : value" line of a /proc file whose key starts with the given text.
std::string ProcField(const char* file, const char* key) {
    // A file that cannot be opened fails the first getline, which gives the same empty string as a
    // key that is not there.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // With position 0, rfind tests the start of the line alone, so the key is not found in the
        // middle of another line.
        if (line.rfind(key, 0) != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Skips the padding after the colon: "SwapTotal:   2097148 kB" gives "2097148 kB". A value
        // of blanks alone gives an empty string, which AddText later turns into "none".
        std::size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return std::string();
}

constexpr unsigned int kGlVendor = 0x1F00;
constexpr unsigned int kGlRenderer = 0x1F01;
constexpr unsigned int kGlVersion = 0x1F02;

// The names are looked up exactly as WriteSystemReport spells them, so a rename has to be made in
// both places. Their order here is their order in the summary.
const char* const kSystemElements[] = {"MachineName", "OperatingSystem", "Language",       "PageFile",
                                       "Processor",   "Memory",          "DirectXVersion", "Processor"};
// A report from WriteSystemReport holds five of these sixteen names: CardName, Manufacturer,
// ChipType, DriverVersion and CurrentMode. The other eleven become "none" elements in the summary.
const char* const kDisplayElements[] = {"CardName",         "Manufacturer",  "ChipType",    "DACType",
                                        "DeviceKey",        "DisplayMemory", "CurrentMode", "MonitorMaxRes",
                                        "DriverVersion",    "DriverDate",    "DriverSize",  "DDIVersion",
                                        "DeviceIdentifier", "VendorID",      "DeviceID",    "RevisionID"};
const char* const kSoundElements[] = {"Description", "HardwareID",     "DriverDate",
                                      "DriverSize",  "DriverProvider", "PrimaryBuffers"};

// Adds one element to specs for each name, found or not, so the number and positions of the
// elements stay the same for any report. A null source stands for a missing section and gives
// count placeholders.
void CopyElements(TiXmlElement* specs, const TiXmlElement* source, const char* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const TiXmlElement* element = source ? source->FirstChildElement(names[i]) : nullptr;
        if (!element) {
            // The placeholder is itself named "none", so a missing element loses its name, while
            // one that is present but empty keeps its name with the text "none".
            AddText(specs, "none", "none");
            continue;
        }
        const TiXmlNode* child = element->FirstChild();
        AddText(specs, names[i], child && child->Value() ? child->Value() : "none");
    }
}

}  // namespace

bool WriteSystemReport() {
    // Zeroed first, so that the three strings read below are empty, not indeterminate, if uname
    // fails.
    utsname system{};
    uname(&system);
    char machine[256] = {};
    // The last byte is held back and stays zero, because gethostname may leave a truncated name
    // without a terminator.
    gethostname(machine, sizeof machine - 1);
    const char* language = std::getenv("LANG");
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::uint32_t desktopWidth = 0, desktopHeight = 0;
    host::framework::GetDesktopResolution(0, &desktopWidth, &desktopHeight);

    TiXmlDocument document;
    TiXmlElement root("DxDiag");
    TiXmlElement info("SystemInformation");
    AddText(&info, "MachineName", machine);
    AddText(&info, "OperatingSystem", std::string(system.sysname) + " " + system.release + " " + system.version);
    AddText(&info, "Language", language ? language : "");
    AddText(&info, "PageFile", ProcField("/proc/meminfo", "SwapTotal"));
    AddText(&info, "Processor", ProcField("/proc/cpuinfo", "model name"));
    // sysconf gives -1 for a value it cannot tell, hence the tests for both factors. The product
    // is taken in long long so that it does not overflow a 32-bit long: 4194304 pages of 4096
    // bytes give "16384MB".
    AddText(&info, "Memory",
            pages > 0 && pageSize > 0 ? std::to_string(static_cast<long long>(pages) * pageSize / (1024 * 1024)) + "MB"
                                      : std::string());
    AddText(&info, "DirectXVersion", host::CurrentGlString(kGlVersion));
    // The root takes a copy, so anything added to info after this would not reach the report. The
    // same order, children first, holds for the sections below.
    root.InsertEndChild(info);

    TiXmlElement devices("DisplayDevices");
    TiXmlElement display("DisplayDevice");
    AddText(&display, "CardName", host::CurrentGlString(kGlRenderer));
    AddText(&display, "Manufacturer", host::CurrentGlString(kGlVendor));
    AddText(&display, "ChipType", host::CurrentGlString(kGlRenderer));
    AddText(&display, "DriverVersion", host::CurrentGlString(kGlVersion));
    AddText(&display, "CurrentMode", std::to_string(desktopWidth) + " x " + std::to_string(desktopHeight));
    devices.InsertEndChild(display);
    root.InsertEndChild(devices);

    TiXmlElement sound("DirectSound");
    TiXmlElement soundDevices("SoundDevices");
    TiXmlElement soundDevice("SoundDevice");
    const char* driver = host::dsound::GetAudioDriverName();
    // A null driver name has to become an empty string here, since a std::string cannot be built
    // from a null pointer.
    AddText(&soundDevice, "Description", driver ? driver : "");
    soundDevices.InsertEndChild(soundDevice);
    sound.InsertEndChild(soundDevices);
    root.InsertEndChild(sound);
    document.InsertEndChild(root);

    TiXmlPrinter printer;
    document.Accept(&printer);
    TFile* file = FileOpen("user:dxdiag.xml", 1);
    if (!file) {
        DebugOut("The system report user:dxdiag.xml could not be written.");
        return false;
    }
    const std::uint32_t size = static_cast<std::uint32_t>(printer.Size());
    // A short write counts as failure, but the file is closed before the result is returned.
    const bool written = FileWrite(file, printer.CStr(), size) == size;
    FileClose(file);
    return written;
}

// The capabilities come first, then the system, display and sound sections of the report. A
// missing or unreadable report shortens the summary but does not fail it. WriteSystemReport is not
// called from here, so it has to run earlier for its facts to appear.
TString CollectSpecs() {
    TiXmlDocument document("specs");
    TiXmlElement specs("specs");
    host::IDirect3D9* d3d = host::Direct3DCreate9();
    if (!d3d) {
        AddText(&specs, "NoDX9", "DirectX 9 lib not found or couldn't load");
    } else {
        // Zeroed so that a failed query, which is reported but does not stop the summary, still
        // has defined values to write, such as "0x0" for the texture size.
        host::D3DCAPS9 caps{};
        const host::HRESULT hr = d3d->GetDeviceCaps(0, host::D3DDEVTYPE_HAL, &caps);
        if (hr < 0) REPORT_DX_ERROR(hr);
        AddText(&specs, "MaxTextureSize", TString::Format("%dx%d", caps.MaxTextureWidth, caps.MaxTextureHeight).CStr());
        AddText(&specs, "PixelShaderMask", Hex(caps.PixelShaderVersion));
        AddText(&specs, "VertexShaderMask", Hex(caps.VertexShaderVersion));
        AddText(&specs, "MaxSimultaneousTextures", std::to_string(caps.MaxSimultaneousTextures));
        AddText(&specs, "MaxPrimitiveCount", std::to_string(caps.MaxPrimitiveCount));
        AddText(&specs, "StretchRectFilterCaps", Hex(0));
        AddText(&specs, "TextureAddressCaps", Hex(0));
        AddText(&specs, "PrimitiveMiscCaps", Hex(caps.PrimitiveMiscCaps));
        AddText(&specs, "RasterCaps", Hex(0));
        AddText(&specs, "DevCaps", Hex(0));
        AddText(&specs, "FVFCaps", Hex(0));
        // Gives back the interface from Direct3DCreate9; the values needed were copied into caps
        // and specs before this.
        d3d->Release();
    }

    TFile* file = FileOpen("user:dxdiag.xml", 0);
    if (file) {
        std::vector<char> text;
        char buffer[4096];
        std::uint32_t got = 0;
        // The limit is tested before each append, so text can pass kMaxXmlBytes by at most one
        // buffer of 4096 bytes, and a huge file is not read to its end.
        while ((got = FileRead(file, buffer, sizeof buffer)) > 0 && text.size() <= kMaxXmlBytes)
            text.insert(text.end(), buffer, buffer + got);
        FileClose(file);
        TiXmlDocument report;
        const bool parsed = ParseXml(report, text.data(), text.size(), "user:dxdiag.xml");
        // A parse failure and a document with another root element both end as a null root, and so
        // share the log line below.
        const TiXmlElement* root = parsed ? report.FirstChildElement("DxDiag") : nullptr;
        if (!root) {
            DebugOut("user:dxdiag.xml is not a system report: only the capabilities are collected.");
        } else {
            CopyElements(&specs, root->FirstChildElement("SystemInformation"), kSystemElements,
                         sizeof kSystemElements / sizeof *kSystemElements);
            const TiXmlElement* devices = root->FirstChildElement("DisplayDevices");
            // A missing parent is passed on as null, so CopyElements still writes the full set of
            // placeholders for the section.
            CopyElements(&specs, devices ? devices->FirstChildElement("DisplayDevice") : nullptr, kDisplayElements,
                         sizeof kDisplayElements / sizeof *kDisplayElements);
            const TiXmlElement* sound = root->FirstChildElement("DirectSound");
            const TiXmlElement* soundDevices = sound ? sound->FirstChildElement("SoundDevices") : nullptr;
            CopyElements(&specs, soundDevices ? soundDevices->FirstChildElement("SoundDevice") : nullptr,
                         kSoundElements, sizeof kSoundElements / sizeof *kSoundElements);
        }
    }
    // The insert copies specs, so it waits until the last section has been added.
    document.InsertEndChild(specs);
    TiXmlPrinter printer;
    document.Accept(&printer);
    return TString(printer.CStr());
}

}  // namespace TS50
