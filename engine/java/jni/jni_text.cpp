/*
 * Converts text by going through code points: Utf16 decodes UTF-8 bytes and Utf8 encodes UTF-16
 * units. ToStd and NewJavaString put these on either side of the JNI string calls. Malformed input
 * does not throw but is replaced, so a conversion always yields text.
 */
#include "engine/java/jni/jni_text.h"

namespace java::jni {

std::u16string Utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length. 0 marks a byte that cannot start a sequence, such
    // as a stray continuation byte.
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = 0xFFFD;
    std::size_t used = 1;  // a bad sequence costs one byte, then reading resumes
    if (len == 1) {
      cp = b;
    } else if (len > 1 && i + len <= s.size()) {
      // Keeps the lead byte's payload: for C3 A9, 0xC3 & 0x1F is 3, and the loop makes (3 << 6) |
      // 0x29 = 0xE9.
      char32_t v = b & (0x7F >> len);
      bool ok = true;
      for (std::size_t k = 1; k < len && ok; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        ok = (c >> 6) == 2;
        v = (v << 6) | (c & 0x3F);
      }
      static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
      // Refuses overlong forms, surrogates and values past Unicode's end. C1 81 would decode to
      // 0x41, below the 0x80 a two-byte form needs, so each of its bytes becomes U+FFFD.
      if (ok && v >= kShortest[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
        cp = v;
        used = len;
      }
    }
    i += used;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string ToStd(JNIEnv* env, jstring s) {
  if (!s) return {};
  // Counts UTF-16 units, not characters, which is what the buffer holds.
  jsize n = env->GetStringLength(s);
  std::u16string buffer(static_cast<std::size_t>(n), u'\0');
  env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(buffer.data()));
  return Utf8(buffer);
}

jstring NewJavaString(JNIEnv* env, std::string_view utf8) {
  std::u16string u = Utf16(utf8);
  return env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
}

}  // namespace java::jni
