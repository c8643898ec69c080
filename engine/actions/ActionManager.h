// Runs the actions of every node, once per frame, before the per-frame updates.
// A node's actions run only while the node is active; the manager holds the node while it has
// actions. Stopping actions or removing nodes from inside an action's call-back is safe.
#pragma once

#include <vector>

#include "engine/actions/Action.h"

namespace eng {

class ActionManager {
public:
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActions(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t runningActions(const Node* target) const;
    std::size_t totalActions() const;

    void update(float dt);

private:
    struct Entry {
        RefPtr<Node> target;
        RefPtr<Action> action;
        bool removed = false;
        bool started = false;
    };
    void compact();
    std::vector<Entry> entries_;
    std::vector<Entry> spare_;  // compaction's list of the dead, kept for its capacity
    int depth_ = 0;
};

}  // namespace eng
