// Raised while a technique is read when the device refuses one of its shader objects (vertex
// declaration, vertex shader or pixel shader); the technique reader catches it and drops the
// technique, so the effect's next technique takes its place. The message explaining the refusal is
// already among the loader's messages.
#pragma once

#include <stdexcept>

class ErrorShaderLoading : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ErrorVertexShaderLoading : public ErrorShaderLoading
{
public:
    ErrorVertexShaderLoading() : ErrorShaderLoading("vertex shader loading") {}
};

class ErrorPixelShaderLoading : public ErrorShaderLoading
{
public:
    ErrorPixelShaderLoading() : ErrorShaderLoading("pixel shader loading") {}
};
