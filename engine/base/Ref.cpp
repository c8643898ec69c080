#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

namespace eng {

namespace {
long g_live = 0;
long g_created = 0;
}  // namespace

Ref::Ref() {
    ++g_live;
    ++g_created;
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

long Ref::createdCount() {
    return g_created;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // A drain inside a drain (an object's destructor draining) finds draining_ busy: it leaves the
    // rest to the outer one.
    if (!draining_.empty()) return;
    draining_.swap(objects_);
    for (std::size_t i = 0; i < draining_.size(); ++i) draining_[i]->release();
    draining_.clear();
}

}  // namespace eng
