/*
 * Checks how touch and key events travel through a scene: which listeners are collected and in
 * what order, who hears each phase of a touch, and what ends delivery. The first test asks the
 * collector directly; the others build a small tree of one-letter nodes, feed events through the
 * Director and compare a shared log with the expected string. A wrong order or an extra call
 * therefore shows up as different text. A touch has to begin before its later phases reach a
 * listener, because those go to the listeners whose began callback returned true.
 */
#include "engine/input/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace eng;
using Phase = EventDispatcher::Phase;

class InputTest : public test::EngineTest {
protected:
    EventDispatcher& events() { return Director::get().eventDispatcher(); }
    // The nodes in these tests get neither a size nor a position, yet their listeners hear a touch
    // at (5, 5): a claim rests on what the began callback returns, not on where the node stands.
    void touch(Phase phase, int id = 1, Vec2 at = {5, 5}) { Director::get().handleTouch(phase, id, at); }

    Node* addNode(Node* parent, int z, char name) {
        Node* n = Node::create();
        n->setName(std::string(1, name));
        parent->addChild(n, z);
        return n;
    }

    // A touch listener on `node` that writes "<name><phase letter>" into the log: b, m, e, c.
    EventListenerTouchOneByOne* listen(Node* node, bool claims, bool swallows = false, bool stops = false) {
        auto* l = EventListenerTouchOneByOne::create();
        std::string name = node->getName();
        l->setSwallowTouches(swallows);
        // The name is copied in, so tokens keep the name the node had when listen() ran. The token
        // is written before propagation stops, so a stopping listener still appears in the log.
        l->onTouchBegan = [this, name, claims, stops](Touch*, Event* e) {
            log += name + "b ";
            if (stops) e->stopPropagation();
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log += name + "m "; };
        l->onTouchEnded = [this, name](Touch*, Event*) { log += name + "e "; };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log += name + "c "; };
        node->addEventListener(l);
        return l;
    }

    std::string names(EventListener::Kind kind) {
        std::string out;
        for (EventListener* l : EventDispatcher::collect(scene(), kind)) out += l->getNode()->getName();
        return out;
    }

    std::string log;
};

TEST_F(InputTest, CollectsActiveListenersTopmostFirst) {
    scene()->setName("S");
    Node* a = addNode(scene(), 0, 'a');
    // A braced list is evaluated left to right, so 'f' really is added after 'a'; the tie at z 0
    // depends on that.
    std::vector<Node*> nodes = {scene(),
                                a,
                                addNode(scene(), 1, 'b'),
                                addNode(scene(), -1, 'c'),
                                addNode(a, -1, 'd'),       // drawn before a
                                addNode(a, 0, 'e'),        //
                                addNode(scene(), 0, 'f'),  // same z as a, arrived later: above it
                                addNode(scene(), 2, 'h'),
                                addNode(scene(), 3, 'p'),
                                addNode(scene(), 4, 'x'),
                                Node::create()};
    for (Node* n : nodes) listen(n, false);
    scene()->getChildByName("h")->setVisible(false);  // visibility does not matter for listeners
    scene()->getChildByName("p")->pause();
    scene()->getChildByName("x")->getEventListeners()[0]->setEnabled(false);
    nodes.back()->setName("o");  // never in the scene
    auto* keys = EventListenerKeyboard::create();
    a->addEventListener(keys);

    // Drawn from the bottom up the tree is c, S, d, a, e, f, b, h, p, x. Reversed, without the
    // paused p and the disabled x, that gives "hbfeadSc".
    EXPECT_EQ(names(EventListener::Kind::TouchOneByOne), "hbfeadSc");
    EXPECT_EQ(names(EventListener::Kind::Keyboard), "a");
    EXPECT_TRUE(EventDispatcher::collect(nullptr, EventListener::Kind::Keyboard).empty());
}

struct ClaimCase {
    const char* name;
    // Per listener, top to bottom: claims, swallows, stops propagation.
    bool claims[3], swallows[3], stops[3];
    const char* log;
};

// Empty braces leave all three flags false. In the fourth row 't' swallows but does not claim, so
// 'm' still hears the touch; 'm' claims and swallows, so 'l' hears nothing and only 'm' gets the
// end: "tb mb me ".
const ClaimCase kClaimCases[] = {
    {"nobody claims", {false, false, false}, {}, {}, "tb mb lb "},
    {"a claim without swallowing lets the touch go on", {true, false, true}, {}, {}, "tb mb lb te le "},
    {"a swallowing claim stops the touch", {true, false, false}, {true, false, false}, {}, "tb te "},
    {"swallowing needs a claim", {false, true, false}, {true, true, false}, {}, "tb mb me "},
    {"stopping propagation without a claim", {false, false, true}, {}, {false, true, false}, "tb mb "},
};

TEST_F(InputTest, TouchGoesDownUntilSwallowedOrStopped) {
    for (const ClaimCase& c : kClaimCases) {
        SCOPED_TRACE(c.name);
        const char names[3] = {'t', 'm', 'l'};
        std::vector<Node*> nodes;
        for (int i = 0; i < 3; ++i) {
            // The z values 2, 1, 0 put 't' on top and 'l' at the bottom, matching the column order
            // of the case table.
            nodes.push_back(addNode(scene(), 2 - i, names[i]));
            listen(nodes.back(), c.claims[i], c.swallows[i], c.stops[i]);
        }
        log.clear();
        touch(Phase::Began);
        touch(Phase::Ended);
        touch(Phase::Ended);  // no claim left: nothing
        EXPECT_EQ(log, c.log);
        // The scene is shared by all cases, so nodes left behind would add their tokens to the
        // next case's log.
        for (Node* n : nodes) n->removeFromParent();
    }
}

TEST_F(InputTest, ClaimersGetMovesAndTheTouchTracksItsPoints) {
    Node* n = addNode(scene(), 0, 'n');
    listen(n, true);
    std::vector<Vec2> seen;
    auto* probe = EventListenerTouchOneByOne::create();
    probe->onTouchBegan = [](Touch*, Event*) { return true; };
    probe->onTouchMoved = [&](Touch* t, Event*) {
        seen = {t->getStartLocation(), t->getPreviousLocation(), t->getLocation()};
    };
    n->addEventListener(probe);
    touch(Phase::Began, 4, {1, 1});
    touch(Phase::Moved, 9, {7, 7});  // another touch: nobody claimed it
    touch(Phase::Moved, 4, {2, 2});
    touch(Phase::Moved, 4, {3, 3});
    touch(Phase::Ended, 4, {3, 3});
    EXPECT_EQ(log, "nb nm nm ne ");
    // Each move overwrites the points, so these come from the last one: start (1, 1), previous (2,
    // 2), current (3, 3).
    EXPECT_EQ(seen, (std::vector<Vec2>{{1, 1}, {2, 2}, {3, 3}}));
}

TEST_F(InputTest, ListenersWhoseNodeLeftHearNothingMore) {
    Node* top = addNode(scene(), 1, 't');
    Node* low = addNode(scene(), 0, 'l');
    Node* kept = addNode(scene(), -1, 'k');
    // Only the began callback is replaced; the one for moves stays, so a move reaching 't' after
    // its removal would log "tm ".
    listen(top, true)->onTouchBegan = [&](Touch*, Event*) {
        log += "tb ";
        low->removeFromParent();
        return true;
    };
    listen(low, true);
    listen(kept, true);
    touch(Phase::Began);
    top->removeFromParent();
    touch(Phase::Moved);
    kept->pause();
    touch(Phase::Ended);
    // 'l' is removed while the touch is being handed down and never logs. 't' is gone before the
    // move, and 'k' is paused before the end.
    EXPECT_EQ(log, "tb kb km ");
}

TEST_F(InputTest, CancelAllTouchesTellsTheClaimers) {
    Node* n = addNode(scene(), 0, 'n');
    listen(n, true);
    touch(Phase::Began, 1);
    touch(Phase::Began, 2);
    events().cancelAllTouches();
    touch(Phase::Ended, 1);
    EXPECT_EQ(log, "nb nb nc nc ");
    log.clear();
    touch(Phase::Began, 3);
    Director::get().replaceScene(Scene::create());
    // Replacing the scene cancels the open touch at once, with no frame run in between.
    EXPECT_EQ(log, "nb nc ");
}

TEST_F(InputTest, KeysReachEveryKeyboardListenerTopFirst) {
    std::vector<KeyCode> got;
    auto addKeys = [&](int z, char name, bool stops) {
        Node* n = addNode(scene(), z, name);
        auto* l = EventListenerKeyboard::create();
        // The name and the stop flag are copied because they are parameters of addKeys and end
        // with its call, while the handler runs later.
        l->onKeyReleased = [&, name, stops](KeyCode k, Event* e) {
            log += name;
            got.push_back(k);
            if (stops) e->stopPropagation();
        };
        n->addEventListener(l);
        return n;
    };
    addKeys(0, 'b', false);
    Node* top = addKeys(1, 't', false);
    addKeys(-1, 's', true);
    addKeys(-2, 'u', false);                         // under the one that stops
    Director::get().handleKey(true, KeyCode::Back);  // presses: no handler
    Director::get().handleKey(false, KeyCode::Back);
    EXPECT_EQ(log, "tbs");
    EXPECT_EQ(got, std::vector<KeyCode>(3, KeyCode::Back));
    log.clear();
    top->pause();
    events().setEnabled(false);
    Director::get().handleKey(false, KeyCode::Menu);
    events().setEnabled(true);
    Director::get().handleKey(false, KeyCode::Menu);
    // The key sent while the dispatcher was disabled is dropped, not kept for later; otherwise
    // this would read "bsbs".
    EXPECT_EQ(log, "bs");
}

}  // namespace
