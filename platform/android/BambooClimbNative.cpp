// The native entry of the host activity com.bambooclimb.BambooClimbActivity: JNI_OnLoad keeps the
// Java VM and the activity class; setSoundOn is the activity's native sound switch; the game's exit
// request calls the activity's static callGameExit. runHost runs the headless host on the calling
// thread, so a desktop JVM can drive the same code an Android build compiles.
//
// Every JNI call that can fail leaves a pending Java exception behind; each one is cleared on the
// spot, because the next JNI call made with one pending aborts the VM.
#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/AppName.h"
#include "game/app/HostBridge.h"
#include "platform/common/Host.h"

namespace {

constexpr const char* kActivityClass = "com/bambooclimb/BambooClimbActivity";

JavaVM* g_vm = nullptr;
jclass g_activity = nullptr;  // global reference, found at load

// The env of the calling thread, or null when the thread is not attached to the VM.
JNIEnv* currentEnv() {
    if (!g_vm) return nullptr;
    void* env = nullptr;
    if (g_vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

// Clears a pending exception; true when there was one.
bool clearPending(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jclass activityClass(JNIEnv* env) {
    if (g_activity) return g_activity;
    jclass local = env->FindClass(kActivityClass);
    if (clearPending(env) || !local) return nullptr;
    g_activity = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return g_activity;
}

// The activity answers the game's requests.
class ActivityHost : public HostBridge::Host {
public:
    void callGameExit() override {
        JNIEnv* env = currentEnv();
        if (!env) return;
        jclass cls = activityClass(env);
        if (!cls) return;
        jmethodID method = env->GetStaticMethodID(cls, "callGameExit", "()V");
        // A host without the method: the lookup failed with NoSuchMethodError pending. Nothing
        // happens, and the game goes on.
        if (clearPending(env) || !method) return;
        env->CallStaticVoidMethod(cls, method);
        // What the host's method throws stays on its side.
        clearPending(env);
    }
};

ActivityHost g_host;

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::setAppName(host::kAppName);
    g_vm = vm;
    // Found now, with the class loader that loads this library: later calls may come from threads
    // whose loader cannot see the app's classes.
    if (JNIEnv* env = currentEnv()) activityClass(env);
    HostBridge::setHost(&g_host);
    return JNI_VERSION_1_6;
}

// static or instance `native void setSoundOn(boolean on)`: any thread.
JNIEXPORT void JNICALL Java_com_bambooclimb_BambooClimbActivity_setSoundOn(JNIEnv*, jobject, jboolean on) {
    HostBridge::setSoundOn(on == JNI_TRUE);
}

// static native int runHost(String[] args): the headless host with these arguments, on the calling
// thread; returns its exit code (2 for arguments it refuses).
JNIEXPORT jint JNICALL Java_com_bambooclimb_BambooClimbActivity_runHost(JNIEnv* env, jclass,
                                                                        jobjectArray args) {
    std::vector<std::string> list{"--headless"};
    const jsize n = args ? env->GetArrayLength(args) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto* s = static_cast<jstring>(env->GetObjectArrayElement(args, i));
        if (clearPending(env) || !s) continue;
        const char* chars = env->GetStringUTFChars(s, nullptr);
        if (chars) {
            if (std::string(chars) != "--headless") list.emplace_back(chars);
            env->ReleaseStringUTFChars(s, chars);
        }
        clearPending(env);
        env->DeleteLocalRef(s);
    }
    std::string error;
    auto options = host::parseOptions(list, error);
    if (!options) {
        std::fprintf(stderr, "bamboo-climb: %s\n", error.c_str());
        return 2;
    }
    host::setAssetRoots(*options, "");
    return host::runHeadless(*options, &g_host);
}

}  // extern "C"
