// A course given to a fish from outside in place of the one it would plan: the fish stands at the
// point, heading along the unit heading, bending and beating its tail there, until its next course.
// The fish system asks the source at every new course of every fish; the pond passes none, and the
// tests pass one to look at one fish where they want it.
//   FishCourseSource courses = [&](const CPondwick& fish) -> std::optional<FishGivenCourse> {
//       return &fish == wanted ? std::optional<FishGivenCourse>({place, heading}) : std::nullopt;
//   };
#pragma once

#include <d3dx9math.h>

#include <functional>
#include <optional>

class CPondwick;

struct FishGivenCourse
{
    D3DXVECTOR3 Point;
    D3DXVECTOR3 Heading;
};

// No course lets the fish plan its own.
using FishCourseSource = std::function<std::optional<FishGivenCourse>(const CPondwick& fish)>;
