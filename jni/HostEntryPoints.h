// The natives the host application calls: the library's load hook and the two answers it reports.
#pragma once

#include "config/HostConfig.h"

#include <jni.h>

// Both answers take one data object with the fields "type" (int), "status" (int) and "message"
// (String). A null message, or a missing field, reads as empty text or 0. They may be called on any
// thread, before the game has started or after it has stopped: the answer reaches the screens on
// the game's main thread, at once when called there while the game runs, otherwise at its next
// frame (HostAnswers).
extern "C" {

// Keeps the machine for the game's calls into the host; the interface version is 1.4.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
// Posted as "PAYMENT_DATA".
JNIEXPORT void JNICALL BEDROCKLY_GAME_NATIVE(nativeSendBuyItem)(JNIEnv* env, jclass cls, jobject data);
// Posted as "VUNGLE_COMPLET".
JNIEXPORT void JNICALL BEDROCKLY_GAME_NATIVE(nativeSendVungle)(JNIEnv* env, jclass cls, jobject data);

}
