// The pool that takes the reference of freshly created objects until the end of the frame.
#pragma once

#include <vector>

namespace eng {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* obj) { objects_.push_back(obj); }
    // Releases everything added so far; objects added while draining wait for the next drain.
    void drain();
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;  // kept between drains with its capacity: a frame allocates nothing here
};

}  // namespace eng
