package com.bambooclimb;

import java.util.concurrent.atomic.AtomicInteger;

// A host activity that has no callGameExit: the game's exit requests must do nothing.
public class BambooClimbActivity {
    public static final AtomicInteger exits = new AtomicInteger();
    public static volatile Runnable onExit;

    public static native void setSoundOn(boolean on);
    public static native int runHost(String[] args);
}
