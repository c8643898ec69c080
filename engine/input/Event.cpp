/*
 * Creates touches and input listeners, passing each new object through finishCreate before
 * returning it.
 */
#include "engine/input/Event.h"

namespace eng {

Touch* Touch::create(int id, Vec2 location) {
    auto* touch = new Touch();
    touch->id_ = id;
    // All three positions start equal, so a new touch shows no movement.
    touch->location_ = touch->previous_ = touch->start_ = location;
    return finishCreate(touch, true);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return finishCreate(new EventListenerTouchOneByOne(), true);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return finishCreate(new EventListenerKeyboard(), true);
}

}  // namespace eng
