package com.bambooclimb;

import java.util.concurrent.atomic.AtomicInteger;

// The host activity as the game sees it: the exit method the game calls, and its natives.
public class BambooClimbActivity {
    public static final AtomicInteger exits = new AtomicInteger();
    // What the next exit request does besides being counted (a test's hook).
    public static volatile Runnable onExit;

    public static void callGameExit() {
        exits.incrementAndGet();
        Runnable r = onExit;
        if (r != null) r.run();
    }

    public static native void setSoundOn(boolean on);
    public static native int runHost(String[] args);
}
