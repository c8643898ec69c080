/*
 * The record's kind picks the factory and its class is the only argument; LayerMapManage::LoadObj
 * skips a null result.
 */
#include "game/course/FoundObj.h"

#include "game/course/ObjType.h"
#include "game/objects/ObjBarrier.h"
#include "game/objects/ObjFruit.h"

eng::Sprite* FoundObj::creatObj(const ObjType* record) {
    if (!record) return nullptr;
    switch (record->getType()) {
        case OBJ_FRUIT:
            return ObjFruit::create(record->getTypeClass());
        case OBJ_BARRIER:
            return ObjBarrier::create(record->getTypeClass());
        default:
            return nullptr;
    }
}
