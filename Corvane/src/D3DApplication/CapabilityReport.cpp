// The capability report of the start-up log: every field of the first device's capabilities.
#include "CapabilityReport.h"

#include "Engine/D3DApplication/DeviceSetup.h"
#include "Engine/Utils/Log.h"

#include <cstddef>
#include <cstring>

namespace
{
// The kind tells LogCapsField how to read the bytes at a field's offset and how to print them.
enum CapsValueKind
{
    kUnsigned,
    kSigned,
    kFloat,
    // Four floats on one line.
    kGuardBand,
    // A packed version DWORD is printed as major.minor from bits 8-15 and 0-7. For example,
    // 0xFFFE0300 prints as 3.0.
    kShaderVersion,
};

// Each entry describes one report line: the printed name, the byte offset inside D3DCAPS9, and how
// to read the value.
struct CapsField
{
    // The name is printed before " = value"; the kGuardBand case ignores it and prints its own
    // fixed label instead.
    const char* name;
    // The offset comes from offsetof, so nested members such as VS20Caps.NumTemps resolve to one
    // flat offset. For GuardBand it is GuardBandLeft's offset, although that line reads its four
    // members by name.
    size_t offset;
    CapsValueKind kind;
};

// In the structure's order; the device type, adapter ordinal, presentation intervals, N-patch level
// and the reserved field are not reported.
const CapsField kCapsFields[] = {
    {"Caps", offsetof(D3DCAPS9, Caps), kUnsigned},
    {"Caps2", offsetof(D3DCAPS9, Caps2), kUnsigned},
    {"Caps3", offsetof(D3DCAPS9, Caps3), kUnsigned},
    {"CursorCaps", offsetof(D3DCAPS9, CursorCaps), kUnsigned},
    {"DevCaps", offsetof(D3DCAPS9, DevCaps), kUnsigned},
    {"PrimitiveMiscCaps", offsetof(D3DCAPS9, PrimitiveMiscCaps), kUnsigned},
    {"RasterCaps", offsetof(D3DCAPS9, RasterCaps), kUnsigned},
    {"ZCmpCaps", offsetof(D3DCAPS9, ZCmpCaps), kUnsigned},
    {"SrcBlendCaps", offsetof(D3DCAPS9, SrcBlendCaps), kUnsigned},
    {"DestBlendCaps", offsetof(D3DCAPS9, DestBlendCaps), kUnsigned},
    {"AlphaCmpCaps", offsetof(D3DCAPS9, AlphaCmpCaps), kUnsigned},
    {"ShadeCaps", offsetof(D3DCAPS9, ShadeCaps), kUnsigned},
    {"TextureCaps", offsetof(D3DCAPS9, TextureCaps), kUnsigned},
    {"TextureFilterCaps", offsetof(D3DCAPS9, TextureFilterCaps), kUnsigned},
    {"CubeTextureFilterCaps", offsetof(D3DCAPS9, CubeTextureFilterCaps), kUnsigned},
    {"VolumeTextureFilterCaps", offsetof(D3DCAPS9, VolumeTextureFilterCaps), kUnsigned},
    {"TextureAddressCaps", offsetof(D3DCAPS9, TextureAddressCaps), kUnsigned},
    {"VolumeTextureAddressCaps", offsetof(D3DCAPS9, VolumeTextureAddressCaps), kUnsigned},
    {"LineCaps", offsetof(D3DCAPS9, LineCaps), kUnsigned},
    {"MaxTextureWidth", offsetof(D3DCAPS9, MaxTextureWidth), kUnsigned},
    {"MaxTextureHeight", offsetof(D3DCAPS9, MaxTextureHeight), kUnsigned},
    {"MaxVolumeExtent", offsetof(D3DCAPS9, MaxVolumeExtent), kUnsigned},
    {"MaxTextureRepeat", offsetof(D3DCAPS9, MaxTextureRepeat), kUnsigned},
    {"MaxTextureAspectRatio", offsetof(D3DCAPS9, MaxTextureAspectRatio), kUnsigned},
    {"MaxAnisotropy", offsetof(D3DCAPS9, MaxAnisotropy), kUnsigned},
    {"MaxVertexW", offsetof(D3DCAPS9, MaxVertexW), kFloat},
    {"GuardBand", offsetof(D3DCAPS9, GuardBandLeft), kGuardBand},
    {"ExtentsAdjust", offsetof(D3DCAPS9, ExtentsAdjust), kFloat},
    {"StencilCaps", offsetof(D3DCAPS9, StencilCaps), kUnsigned},
    {"FVFCaps", offsetof(D3DCAPS9, FVFCaps), kUnsigned},
    {"TextureOpCaps", offsetof(D3DCAPS9, TextureOpCaps), kUnsigned},
    {"MaxTextureBlendStages", offsetof(D3DCAPS9, MaxTextureBlendStages), kUnsigned},
    {"MaxSimultaneousTextures", offsetof(D3DCAPS9, MaxSimultaneousTextures), kUnsigned},
    {"VertexProcessingCaps", offsetof(D3DCAPS9, VertexProcessingCaps), kUnsigned},
    {"MaxActiveLights", offsetof(D3DCAPS9, MaxActiveLights), kUnsigned},
    {"MaxUserClipPlanes", offsetof(D3DCAPS9, MaxUserClipPlanes), kUnsigned},
    {"MaxVertexBlendMatrices", offsetof(D3DCAPS9, MaxVertexBlendMatrices), kUnsigned},
    {"MaxVertexBlendMatrixIndex", offsetof(D3DCAPS9, MaxVertexBlendMatrixIndex), kUnsigned},
    {"MaxPointSize", offsetof(D3DCAPS9, MaxPointSize), kFloat},
    {"MaxPrimitiveCount", offsetof(D3DCAPS9, MaxPrimitiveCount), kUnsigned},
    {"MaxVertexIndex", offsetof(D3DCAPS9, MaxVertexIndex), kUnsigned},
    {"MaxStreams", offsetof(D3DCAPS9, MaxStreams), kUnsigned},
    {"MaxStreamStride", offsetof(D3DCAPS9, MaxStreamStride), kUnsigned},
    {"VertexShaderVersion", offsetof(D3DCAPS9, VertexShaderVersion), kShaderVersion},
    {"MaxVertexShaderConst", offsetof(D3DCAPS9, MaxVertexShaderConst), kUnsigned},
    {"PixelShaderVersion", offsetof(D3DCAPS9, PixelShaderVersion), kShaderVersion},
    {"PixelShader1xMaxValue", offsetof(D3DCAPS9, PixelShader1xMaxValue), kFloat},
    {"DevCaps2", offsetof(D3DCAPS9, DevCaps2), kUnsigned},
    {"MasterAdapterOrdinal", offsetof(D3DCAPS9, MasterAdapterOrdinal), kUnsigned},
    {"AdapterOrdinalInGroup", offsetof(D3DCAPS9, AdapterOrdinalInGroup), kUnsigned},
    {"NumberOfAdaptersInGroup", offsetof(D3DCAPS9, NumberOfAdaptersInGroup), kUnsigned},
    {"DeclTypes", offsetof(D3DCAPS9, DeclTypes), kUnsigned},
    {"NumSimultaneousRTs", offsetof(D3DCAPS9, NumSimultaneousRTs), kUnsigned},
    {"StretchRectFilterCaps", offsetof(D3DCAPS9, StretchRectFilterCaps), kUnsigned},
    {"VS20Caps.Caps", offsetof(D3DCAPS9, VS20Caps.Caps), kUnsigned},
    {"VS20Caps.DynamicFlowControlDepth", offsetof(D3DCAPS9, VS20Caps.DynamicFlowControlDepth), kSigned},
    {"VS20Caps.NumTemps", offsetof(D3DCAPS9, VS20Caps.NumTemps), kSigned},
    {"VS20Caps.StaticFlowControlDepth", offsetof(D3DCAPS9, VS20Caps.StaticFlowControlDepth), kSigned},
    {"PS20Caps.Caps", offsetof(D3DCAPS9, PS20Caps.Caps), kUnsigned},
    {"PS20Caps.DynamicFlowControlDepth", offsetof(D3DCAPS9, PS20Caps.DynamicFlowControlDepth), kSigned},
    {"PS20Caps.NumTemps", offsetof(D3DCAPS9, PS20Caps.NumTemps), kSigned},
    {"PS20Caps.StaticFlowControlDepth", offsetof(D3DCAPS9, PS20Caps.StaticFlowControlDepth), kSigned},
    {"PS20Caps.NumInstructionSlots", offsetof(D3DCAPS9, PS20Caps.NumInstructionSlots), kSigned},
    {"VertexTextureFilterCaps", offsetof(D3DCAPS9, VertexTextureFilterCaps), kUnsigned},
    {"MaxVShaderInstructionsExecuted", offsetof(D3DCAPS9, MaxVShaderInstructionsExecuted), kUnsigned},
    {"MaxPShaderInstructionsExecuted", offsetof(D3DCAPS9, MaxPShaderInstructionsExecuted), kUnsigned},
    {"MaxVertexShader30InstructionSlots", offsetof(D3DCAPS9, MaxVertexShader30InstructionSlots), kUnsigned},
    {"MaxPixelShader30InstructionSlots", offsetof(D3DCAPS9, MaxPixelShader30InstructionSlots), kUnsigned},
};

// The value is copied with memcpy instead of cast through a pointer, so no aliasing or alignment
// rule is relied on. T must have the member's type and size, and the entry's kind picks T to
// match.
template <class T>
T ReadField(const D3DCAPS9& caps, size_t offset)
{
    T value;
    memcpy(&value, reinterpret_cast<const char*>(&caps) + offset, sizeof(value));
    return value;
}

// Dispatches on the field's kind; a kind outside the enum matches no case and prints nothing.
void LogCapsField(const D3DCAPS9& caps, const CapsField& field)
{
    switch (field.kind)
    {
    case kUnsigned:
        // DWORD is an unsigned 32-bit type on Windows, so the cast to unsigned matches %u exactly.
        LogPrint(GlobalLog, "%s = %u\n", field.name, static_cast<unsigned>(ReadField<DWORD>(caps, field.offset)));
        break;
    case kSigned:
        LogPrint(GlobalLog, "%s = %i\n", field.name, static_cast<int>(ReadField<INT>(caps, field.offset)));
        break;
    case kFloat:
        // The variadic call promotes the float to double, which is what %f expects.
        LogPrint(GlobalLog, "%s = %f\n", field.name, ReadField<float>(caps, field.offset));
        break;
    case kGuardBand:
        // This case ignores field.name and field.offset and reads the four guard-band members
        // directly; the label is printed as written.
        LogPrint(GlobalLog, "GuardBand Left,Top,Right,Botton = %f,%f,%f,%f\n", caps.GuardBandLeft, caps.GuardBandTop,
                 caps.GuardBandRight, caps.GuardBandBottom);
        break;
    case kShaderVersion:
    {
        // Worked example: 0x0202 gives (0x0202 >> 8) & 0xFF = 2 and 0x0202 & 0xFF = 2, so the line
        // reads 2.2.
        const DWORD version = ReadField<DWORD>(caps, field.offset);
        LogPrint(GlobalLog, "%s = %u.%u\n", field.name, static_cast<unsigned>((version >> 8) & 0xFF),
                 static_cast<unsigned>(version & 0xFF));
        break;
    }
    }
}
}  // namespace

// Prints a blank line, adapter 0's identifier and another blank line, then one line per table
// entry from GetDeviceCaps, and a final blank line. Start-up sets those caps from adapter 0's
// first device before calling this, and only does so when a Direct3D object exists.
void LogCapabilityReport(CDeviceSetup& devices)
{
    LogPrint(GlobalLog, "\n");
    devices.LogAdapterIdentifier(0);
    LogPrint(GlobalLog, "\n");
    // Table order is print order, so an entry added to kCapsFields shows up here with no other
    // change, as long as its kind fits the member's type.
    for (const CapsField& field : kCapsFields)
        LogCapsField(devices.GetDeviceCaps(), field);
    LogPrint(GlobalLog, "\n");
}
