/*
 * Holds the tile texts, indexed by kind, and makes empty records.
 */
#include "game/course/ObjType.h"

const char* const OBJ_TYPE_NAMES[kObjTypeCount] = {"0", "1", "OBJ_ENEMY", "OBJ_PROP", "OBJ_OTHER"};

ObjType* ObjType::create() {
    return eng::createWith<ObjType>();
}
