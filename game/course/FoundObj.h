// Turns a placed-object record into the game object it stands for: a pickup for kind 0, an
// obstacle for kind 1, nothing for the other kinds. The caller positions and adds the object.
#pragma once

namespace eng {
class Sprite;
}
class ObjType;

class FoundObj {
public:
    // A new auto-released ObjFruit or ObjBarrier of the record's class, or null.
    static eng::Sprite* creatObj(const ObjType* record);
};
