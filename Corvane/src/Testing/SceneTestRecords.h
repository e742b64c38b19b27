// Scene-pack records for the scene graph's tests.
#pragma once

#include "Scene.pb.h"

#include <d3dx9math.h>

#include <cstdint>
#include <string>
#include <vector>

// Clears the values first so a reused message ends up with exactly the 16 floats, in the matrix's
// memory order (row by row).
inline void SetMatrix(ScenePack::Matrix& message, const D3DXMATRIX& matrix)
{
    message.clear_values();
    for (int i = 0; i < 16; ++i)
        message.add_values(static_cast<const float*>(matrix)[i]);
}

// One key per time (milliseconds), key i translated by (10 i, 0, 0).
inline ScenePack::ObjectProperties MakeObjectRecord(const std::string& name, const std::vector<int32_t>& times,
                                                    int32_t animationEnd)
{
    ScenePack::ObjectProperties record;
    record.set_name(name);
    record.set_animtimeend(animationEnd);
    // Key i gets time times[i] and x = 10·i, so {0, 500} gives x 0 at 0 ms and x 10 at 500 ms. An
    // empty times list gives no keys.
    for (size_t i = 0; i < times.size(); ++i)
    {
        ScenePack::MatrixFrame& frame = *record.add_matrixframe();
        frame.set_time(times[i]);
        D3DXMATRIX matrix;
        D3DXMatrixTranslation(&matrix, 10.0f * i, 0, 0);
        SetMatrix(*frame.mutable_matrix(), matrix);
    }
    return record;
}

// A white point light at the origin.
inline ScenePack::Light MakePointLightRecord(const std::string& name)
{
    // A single key at time 0 with translation 0, and an animation end of 0.
    ScenePack::Light message;
    *message.mutable_object() = MakeObjectRecord(name, {0}, 0);
    message.set_type(ScenePack::Light::POINT);
    // Diffuse, specular and ambient are all set to full white with alpha 1.
    for (ScenePack::Color* color : {message.mutable_diffuse(), message.mutable_specular(), message.mutable_ambient()})
    {
        color->set_r(1);
        color->set_g(1);
        color->set_b(1);
        color->set_a(1);
    }
    return message;
}
