// Conversions between the host's strings and byte arrays and the game's zero-terminated texts.
#pragma once

#include <jni.h>

// Exported for the host's own native code. Each caches the host's string class (as a global
// reference) and its own method on first use, and returns null when a lookup fails or the host
// throws (the exception is cleared); a null string or array gives null, never a crash. The
// results are local references of the caller's frame.
extern "C" {

// A new zero-terminated copy of the bytes, for the caller to free(); an empty one for a null array.
JNIEXPORT char* jbyteArray2cstr(JNIEnv* env, jbyteArray bytes);
// A new array of the text's bytes, without the terminator; an empty array for a null text.
JNIEXPORT jbyteArray cstr2jbyteArray(JNIEnv* env, const char* text);
// The string's bytes in the host's default encoding.
JNIEXPORT jbyteArray javaGetBytes(JNIEnv* env, jstring string);
// The string's bytes in the named encoding ("UTF-8", "EUC-KR", ...).
JNIEXPORT jbyteArray javaGetBytesEncoding(JNIEnv* env, jstring string, jstring encoding);
// A new string of the bytes read in the host's default encoding.
JNIEXPORT jstring javaNewString(JNIEnv* env, jbyteArray bytes);
// A new string of the bytes read in the named encoding.
JNIEXPORT jstring javaNewStringEncoding(JNIEnv* env, jbyteArray bytes, jstring encoding);
// A new string of a zero-terminated text, read in the host's default encoding.
JNIEXPORT jstring javaNewStringChar(JNIEnv* env, const char* text);

}
