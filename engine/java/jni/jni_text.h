#pragma once
// Text across the JNI boundary. The game speaks UTF-8; Java strings are
// UTF-16, read and made with Get/NewString so that no modified-UTF-8 form is
// ever involved. Bytes that are not UTF-8 and lone surrogates become U+FFFD.
#include <jni.h>

#include <string>
#include <string_view>

namespace java::jni {

std::u16string Utf16(std::string_view utf8);
std::string Utf8(std::u16string_view utf16);

// Empty text for null. Makes no local reference.
std::string ToStd(JNIEnv* env, jstring s);
// A local reference; null when the VM is out of memory (an OutOfMemoryError is pending then).
jstring NewJavaString(JNIEnv* env, std::string_view utf8);

}  // namespace java::jni
