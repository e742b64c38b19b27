/*
 * Maps an HRESULT to its symbolic name through the DirectX error library.
 */
#include "ErrorName.h"

#include <dxerr9.h>

const char* GetErrorName(HRESULT result)
{
    return DXGetErrorString9A(result);
}
