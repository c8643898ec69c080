// Reference counting for everything that lives in the scene graph or in lists of game objects.
//
// An object starts with one reference. `autorelease()` hands that reference to the pool, which
// drops it when the frame ends (Director::mainLoop drains it); whoever wants to keep the object
// past the frame takes a reference of its own, usually through RefPtr or RefVector. Depends on
// nothing; thread-unsafe by design (everything runs on the main thread).
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() {
        assert(refs_ > 0);
        ++refs_;
    }
    void release();
    // Puts the caller's reference in the autorelease pool; returns this for chaining.
    Ref* autorelease();
    int referenceCount() const { return refs_; }

    // Number of Ref objects alive in the process: benchmarks and leak checks read it.
    static long liveCount();
    // Number of Ref objects created so far (benchmarks tell frames that build objects apart).
    static long createdCount();

protected:
    Ref();
    virtual ~Ref();

private:
    int refs_ = 1;
};

// Owning pointer: holds one reference for as long as it points at the object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose, like a raw pointer
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }

private:
    T* p_ = nullptr;
};

// The creation convention: `obj` was just allocated and initialised with result `ok`. On success the
// object goes to the autorelease pool and is returned; on failure the half-built object is
// destroyed and null comes back.
template <class T>
T* finishCreate(T* obj, bool ok) {
    if (!ok) {
        obj->release();  // the only reference: destroys the half-built object
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

// `new T`, then `init(args...)`, then finishCreate. T's default constructor must be public.
template <class T, class... Args>
T* createWith(Args&&... args) {
    T* obj = new T();
    return finishCreate(obj, obj->init(std::forward<Args>(args)...));
}

}  // namespace eng
