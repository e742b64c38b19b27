// Counting the cells of a region's grid that are in one state, for the fish tests.
#pragma once

#include "AquaStaticGrid.h"

inline int CountCells(const CAquaStaticGrid& grid, int32_t state)
{
    int count = 0;
    for (int32_t i = 0; i < grid.GetCountX(); ++i)
        for (int32_t j = 0; j < grid.GetCountY(); ++j)
            for (int32_t k = 0; k < grid.GetCountZ(); ++k)
                count += grid.GetCell(i, j, k) == state;
    return count;
}
