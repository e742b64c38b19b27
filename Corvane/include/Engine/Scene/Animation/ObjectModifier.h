// A behaviour attached to a scene object: Object::Update calls Apply of every attached modifier
// once per update pass, after the object's own world matrix is computed and before its children
// are updated. Objects do not own their modifiers: whoever makes one keeps it and destroys it
// through its own type (there is deliberately no virtual destructor). Code finds a modifier on an
// object by its kind's name (Object::FindModifier).
#pragma once

#include <string>

class Object;

class ObjectModifier
{
public:
    virtual void Apply(Object* object) = 0;
    virtual std::string GetName() const { return "Undefined"; }

protected:
    ObjectModifier() = default;
    ObjectModifier(const ObjectModifier&) = default;
    ObjectModifier& operator=(const ObjectModifier&) = default;
    ~ObjectModifier() = default;
};
