/*
 * Builds the Direct3D 9 and DirectSound result codes as compile-time constants by merging a small
 * decimal code into the low bits of a fixed failure prefix. Generic outcomes reuse the constants
 * of the general result header instead. Two lookups turn a code back into text for logs.
 */
#pragma once

#include <cstdint>

#include "host/os/result.h"

namespace host {

// The device and sound stand-ins' result codes, with the numeric values callers store, compare and print.
constexpr HRESULT MakeD3dResult(std::uint32_t code) { return MakeResult(0x88760000u | code); }
// Both prefixes have the top bit set, so a code built with them tests as a failure. Here 10
// becomes 0x8878000A, and in the Direct3D range 2152 becomes 0x88760868. The OR equals an addition
// only while the code stays below 0x10000.
constexpr HRESULT MakeDsResult(std::uint32_t code) { return MakeResult(0x88780000u | code); }

constexpr HRESULT D3D_OK = S_OK;
// MakeD3dResult would set the failure bit, so the value is written out in full; with the top bit
// clear, SUCCEEDED accepts it although it differs from D3D_OK.
constexpr HRESULT D3DOK_NOAUTOGEN = MakeResult(0x0876086Fu);
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3dResult(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeD3dResult(2073);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MakeD3dResult(2074);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeD3dResult(2075);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MakeD3dResult(2076);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeD3dResult(2077);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeD3dResult(2078);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeD3dResult(2079);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeD3dResult(2081);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeD3dResult(2082);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MakeD3dResult(2086);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3dResult(2087);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3dResult(2150);
constexpr HRESULT D3DERR_MOREDATA = MakeD3dResult(2151);
constexpr HRESULT D3DERR_DEVICELOST = MakeD3dResult(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3dResult(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3dResult(2154);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeD3dResult(2155);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3dResult(2156);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MakeD3dResult(2157);
constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeD3dResult(540);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3dResult(380);

constexpr HRESULT DSERR_ALLOCATED = MakeDsResult(10);
constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeDsResult(30);
constexpr HRESULT DSERR_INVALIDCALL = MakeDsResult(50);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeDsResult(70);
constexpr HRESULT DSERR_BADFORMAT = MakeDsResult(100);
constexpr HRESULT DSERR_NODRIVER = MakeDsResult(120);
constexpr HRESULT DSERR_BUFFERLOST = MakeDsResult(150);
constexpr HRESULT DSERR_OTHERAPPHASPRIO = MakeDsResult(160);
constexpr HRESULT DSERR_UNINITIALIZED = MakeDsResult(170);
// These four share their values with generic codes, so a stored result cannot tell DSERR_GENERIC
// from E_FAIL, and a switch cannot list both.
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;

// Name and description of a result code; null for a code this layer does not know.
const char* ResultName(HRESULT hr);
const char* ResultDescription(HRESULT hr);

}  // namespace host
