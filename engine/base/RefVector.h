// An ordered list that holds one reference to each element (chunk records, live pickups, bars).
#pragma once

#include <algorithm>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

// Stores raw pointers and pairs each stored slot with one reference: adding or copying retains,
// removing or destroying releases, and a move hands the references over without touching the
// counts. Because release() may destroy the object and run code that reaches this list again,
// removals take the pointer out first and release it afterwards. The adding methods dereference
// the item, so it must not be null. The same object may appear twice and then holds two
// references.
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& o) : items_(o.items_) { retainAll(); }
    RefVector& operator=(const RefVector& o) {
        if (this != &o) {
            // The copy retains the new elements before its destructor releases the old ones, so an
            // object in both lists never drops to zero references in between.
            RefVector copy(o);
            std::swap(items_, copy.items_);
        }
        return *this;
    }
    RefVector(RefVector&& o) noexcept : items_(std::move(o.items_)) { o.items_.clear(); }
    ~RefVector() { clear(); }

    void pushBack(T* item) {
        item->retain();
        items_.push_back(item);
    }
    void insert(std::size_t index, T* item) {
        item->retain();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    }
    // Removes the first occurrence; returns whether it was there.
    bool eraseObject(T* item) {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return false;
        items_.erase(it);
        item->release();
        return true;
    }
    void erase(std::size_t index) {
        T* item = items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        item->release();
    }
    // Removes every element for which pred is true, keeping the order of the rest.
    template <class Pred>
    void eraseIf(Pred pred) {
        std::vector<T*> removed;
        auto it = std::stable_partition(items_.begin(), items_.end(), [&](T* t) { return !pred(t); });
        removed.assign(it, items_.end());
        items_.erase(it, items_.end());
        for (T* t : removed) t->release();
    }
    void clear() {
        std::vector<T*> old;
        // Emptying items_ before the first release lets a destructor that comes back here see an
        // empty list.
        old.swap(items_);
        for (T* t : old) t->release();
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* at(std::size_t i) const { return items_.at(i); }
    T* operator[](std::size_t i) const { return items_[i]; }
    bool contains(const T* item) const {
        return std::find(items_.begin(), items_.end(), item) != items_.end();
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void retainAll() {
        for (T* t : items_) t->retain();
    }
    std::vector<T*> items_;
};

}  // namespace eng
