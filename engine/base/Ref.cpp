#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

namespace eng {

namespace {
long g_live = 0;
}

Ref::Ref() {
    ++g_live;
}
Ref::~Ref() {
    --g_live;
}

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

long Ref::liveCount() {
    return g_live;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
}

}  // namespace eng
