// The moving light net that the waves throw on the pond's bottom. Once a frame the water grid is
// drawn from above into a render target through "Caustic.vsh", which bends a light ray at every
// vertex by the water's normal and moves the vertex to where the bent ray meets the bottom; the
// triangles add ever lighter greys of the brightness texture's mip levels onto a neutral grey, so
// where refraction squeezes them together bright lines appear. The underwater objects are then
// drawn once more with that texture projected onto them (SetTextureProjection).
//
//   CCaustic caustic(deviceManager);
//   caustic.Init(0.04f, 1024, 1024, 0.07f);              // once, at scene set-up
//   if (SUCCEEDED(caustic.BeginRender(centre, light)))  // each frame
//   { DrawWaterGrid(); caustic.EndRender(); }
//   caustic.SetTextureProjection(camera, map);           // before each underwater mesh
#pragma once

#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/ComRef.h"

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

struct ID3DXBuffer;
class Camera;
class CDeviceManager;
class Map;

class CCaustic
{
public:
    static constexpr const char* kShaderName = "Caustic.vsh";
    static constexpr uint32_t kBrightnessTextureSize = 256;
    // The neutral grey of the projection's doubling blend: the target's clear colour.
    static constexpr D3DCOLOR kNeutralGrey = 0xFF808080;

    // Every state goes through the manager; Init takes its device.
    explicit CCaustic(CDeviceManager& manager) : m_Manager(manager) {}
    CCaustic(const CCaustic&) = delete;
    CCaustic& operator=(const CCaustic&) = delete;
    // The shader, the declaration and the brightness texture go before the render target.
    ~CCaustic();

    // On the manager's device; false (with a log line for the shader and the texture) when any
    // part cannot be made, which leaves the caustic off.
    bool Init(float brightStart, uint32_t width, uint32_t height, float brightStep);
    bool LoadVertexShader();
    // Level i of the 256 x 256 chain is the grey start + i x step, clamped to 0..1.
    HRESULT CreateBrightnessTexture(float start, float step);

    // The target is bound, the shader, its declaration, its constants and the brightness texture
    // set. E_FAIL, touching nothing, before Init.
    HRESULT BeginRender(const D3DXVECTOR3& centre, const D3DXVECTOR3& lightDirection);
    HRESULT EndRender();
    // Not add-referenced; the target's texture, created first when there is none.
    IDirect3DTexture9* GetTexture();
    // Binds the caustic for an underwater mesh seen by the camera; the map (may be null) keeps the
    // alpha of cut-out materials on stage 1.
    void SetTextureProjection(const Camera* camera, Map* map);

    void SetProjectionSize(float width, float height);
    void SetNormalScale(float scale) { m_fNormalScale = scale; }
    void SetRefraction(float refraction) { m_fRefraction = refraction; }
    void SetBottomHeight(float height) { m_fBottomHeight = height; }
    bool IsInitialised() const { return m_bInitialised; }
    // As set, also before Init.
    float GetProjectionWidth() const { return m_fProjectionWidth; }
    float GetProjectionHeight() const { return m_fProjectionHeight; }
    float GetNormalScale() const { return m_fNormalScale; }

    // The matrices of the last BeginRender.
    const D3DXMATRIX& GetViewMatrix() const { return m_View; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_Projection; }
    IDirect3DTexture9* GetBrightnessTexture() const { return m_pBrightnessTexture.Get(); }
    IDirect3DVertexShader9* GetVertexShader() const { return m_pVertexShader.Get(); }
    IDirect3DVertexDeclaration9* GetVertexDeclaration() const { return m_pVertexDeclaration.Get(); }

private:
    // The shader from assembled code and the caustic vertex declaration.
    bool CreateShaderObjects(ID3DXBuffer& code);
    void SetShaderConstants(const D3DXVECTOR3& lightDirection) const;

    CDeviceManager& m_Manager;
    IDirect3DDevice9* m_pDevice = nullptr;
    CRenderToTexture m_Target;
    ComRef<IDirect3DVertexShader9> m_pVertexShader;
    ComRef<IDirect3DVertexDeclaration9> m_pVertexDeclaration;
    float m_fRefraction = 0.0f;
    float m_fBottomHeight = 0.0f;
    float m_fNormalScale = 1.0f;
    bool m_bInitialised = false;
    D3DXMATRIX m_View{};
    D3DXMATRIX m_Projection{};
    float m_fProjectionWidth = 0.0f;
    float m_fProjectionHeight = 0.0f;
    ComRef<IDirect3DTexture9> m_pBrightnessTexture;
};
