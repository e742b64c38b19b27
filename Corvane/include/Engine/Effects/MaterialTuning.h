// Shader constants whose components name tuning parameters ("ParamX" .. "ParamW", "Params"):
// registering a material creates one tuning leaf per named component under a path prefix, and every
// edit of a leaf writes that component into the material's own copy of the variable. A binding
// holds the material and the variable's name, so an edit reaches whatever technique the material
// has chosen at that moment.
//
//   material.RegisterTuningVariables(tuning, "Scene.Materials.Stone.");
#pragma once

#include <string>

class Material;
class Technique;
class TuningControl;

// Binds every named component of the technique's variables to the material; the leaf is the prefix
// followed by the parameter name (no separator added). Each binding runs once at once with the
// leaf's value (0 for a leaf the tree did not have).
void RegisterMaterialTuningVariables(const Technique& technique, Material& material, TuningControl& tuning,
                                     const std::string& prefix);
// The same for the technique itself.
void RegisterTechniqueTuningVariables(Technique& technique, TuningControl& tuning, const std::string& prefix);

// Component 0 to 3 of the variable of that name of the material's chosen technique (after an update
// when it needs one). An undefined variable becomes a vector; one of another kind stays as it is.
void SetMaterialVariableComponent(Material& material, const std::string& name, int component, float value);
void SetTechniqueVariableComponent(Technique& technique, const std::string& name, int component, float value);
