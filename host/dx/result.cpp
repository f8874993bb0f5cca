/*
 * Turns result codes into text for people to read. One constant table holds a row for each known
 * code, with its symbolic name and a sentence about it. ResultName and ResultDescription both look
 * the code up through Find and differ only in the column they return, so a code has either both
 * texts or neither. Nothing here changes at run time, so the lookups need no lock.
 */
#include "host/dx/result.h"

namespace host {
namespace {

// One row of the table. Both texts are string literals, so they last as long as the program and
// copying a row copies only pointers.
struct ResultText {
    HRESULT code;
    const char* name;
    const char* description;
};

// The order of rows matters only if two share a value: the first one wins and the later one is
// never found. A new code needs just a new row, since the lookup runs over the whole array
// whatever its length.
constexpr ResultText kTexts[] = {
    {S_OK, "S_OK", "The operation completed successfully."},
    {S_FALSE, "S_FALSE", "The operation completed with a false result."},
    {E_FAIL, "E_FAIL", "An undetermined error occurred."},
    {E_NOTIMPL, "E_NOTIMPL", "The function is not implemented."},
    {E_NOINTERFACE, "E_NOINTERFACE", "The requested interface is not supported."},
    {E_POINTER, "E_POINTER", "An invalid pointer was passed."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Not enough memory to complete the call."},
    {E_INVALIDARG, "E_INVALIDARG", "An invalid parameter was passed."},
    {D3DOK_NOAUTOGEN, "D3DOK_NOAUTOGEN", "Mipmaps will not be generated automatically for this format."},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION",
     "The device does not support a colour operation."},
    {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG", "The device does not support a colour argument."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION",
     "The device does not support an alpha operation."},
    {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG", "The device does not support an alpha argument."},
    {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS",
     "More texture-filtering operations were requested than the device supports."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER",
     "The current texture filters cannot be used together."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE",
     "The device does not support the texture factor value."},
    {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE",
     "The current render states cannot be used together."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER",
     "The device does not support the texture filter."},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE",
     "The current textures cannot be used together."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR", "Internal driver error."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found."},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "There is more data than the buffer can hold."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device has been lost and cannot be reset yet."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "The device has been lost but can be reset now."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "The queried technique is not supported."},
    {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE", "The requested device type is not valid."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "The method call is invalid."},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL", "The driver rejected the call."},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING", "The device is still drawing to the surface."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Not enough display memory to complete the operation."},
    {DSERR_ALLOCATED, "DSERR_ALLOCATED", "The resource is already in use by another caller."},
    {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL", "The buffer control requested is not available."},
    {DSERR_INVALIDCALL, "DSERR_INVALIDCALL", "The call is not valid for the object's current state."},
    {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED", "A higher cooperative level is needed."},
    {DSERR_BADFORMAT, "DSERR_BADFORMAT", "The wave format is not supported."},
    {DSERR_NODRIVER, "DSERR_NODRIVER", "No sound driver is available."},
    {DSERR_BUFFERLOST, "DSERR_BUFFERLOST", "The buffer memory has been lost and must be restored."},
    {DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO", "Another application has a higher priority level."},
    {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED", "The sound object has not been initialised."},
};

// Compares the whole code, so a failure that isn't listed gets no general text in its place. The
// loop takes each row by reference because the address it returns must be that of the table's row,
// not of a copy that ends with the loop.
const ResultText* Find(HRESULT hr) {
    for (const ResultText& text : kTexts)
        if (text.code == hr) return &text;
    return nullptr;
}

}  // namespace

// Null for a code without a row, so a caller must test the answer before printing it as a string.
// The text belongs to the table and must not be freed.
const char* ResultName(HRESULT hr) {
    const ResultText* text = Find(hr);
    return text ? text->name : nullptr;
}

// Null in the same cases as ResultName, so a caller that has found a name for a code can count on
// a description too.
const char* ResultDescription(HRESULT hr) {
    const ResultText* text = Find(hr);
    return text ? text->description : nullptr;
}

}  // namespace host
