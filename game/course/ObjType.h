// The record of one object placed by a course chunk (a pickup or an obstacle) and the object kinds.
// Records are plain data carried in reference-counted lists: the chunk reader fills them, the course
// manager copies them into course coordinates and turns them into objects band by band.
#pragma once

#include <string>

#include "engine/base/Ref.h"

// The object kind: a position in OBJ_TYPE_NAMES. Only pickups and obstacles create anything.
enum OBJ_TYPE : int {
    OBJ_FRUIT = 0,
    OBJ_BARRIER = 1,
    OBJ_ENEMY = 2,
    OBJ_PROP = 3,
    OBJ_OTHER = 4,
};

inline constexpr int kObjTypeCount = 5;
// The text a chunk tile's "type" property holds for each kind.
extern const char* const OBJ_TYPE_NAMES[kObjTypeCount];

class ObjType : public eng::Ref {
public:
    // A zero record: at (0, 0), kind 0, class 0, no image name.
    static ObjType* create();

    virtual float getPX() const { return PX; }
    virtual void setPX(float v) { PX = v; }
    virtual float getPY() const { return PY; }
    virtual void setPY(float v) { PY = v; }
    virtual OBJ_TYPE getType() const { return type; }
    virtual void setType(OBJ_TYPE v) { type = v; }
    virtual int getTypeClass() const { return typeClass; }
    virtual void setTypeClass(int v) { typeClass = v; }
    virtual const std::string& getImgName() const { return imgName; }
    virtual void setImgName(const std::string& v) { imgName = v; }

    ObjType() = default;
    bool init() { return true; }

private:
    float PX = 0;  // bottom-left corner, x, from the chunk's (later the course's) left edge
    float PY = 0;  // bottom-left corner, y upwards, from the chunk's (later the course's) bottom
    OBJ_TYPE type = OBJ_FRUIT;
    int typeClass = 0;    // the pickup or obstacle class
    std::string imgName;  // the designer's note; carried along, never drawn
};
