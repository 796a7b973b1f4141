// Java names and JNI descriptors: the class names Java writes, and the descriptors of game values and results.
#include <fmt/format.h>

#include <map>

#include "engine/java/jni/jni_shared.h"
#include "engine/java/jni/jni_text.h"

namespace java::jni {

// Gives the form JNI uses in descriptors and in its own FindClass: "java.lang.String" becomes
// "java/lang/String". A nested class keeps its dollar sign.
std::string Slashed(std::string name) {
  for (char& c : name)
    if (c == '.') c = '/';
  return name;
}

std::string Dotted(std::string name) {
  for (char& c : name)
    if (c == '/') c = '.';
  return name;
}

// Running out of memory leaves a Java exception pending, which Check raises here. The string is a
// local reference of the caller's frame.
jstring NewString(JNIEnv* env, const Shared& s, std::string_view text) {
  jstring out = NewJavaString(env, text);
  Check(env, s);
  return out;
}

// Answers as Class.getName does: "int", "java.lang.String", or "[I" for an int array. The name's
// local reference is let go at once, so it takes no lasting room in the caller's frame.
std::string ClassNameOf(JNIEnv* env, const Shared& s, jclass cls) {
  auto name = static_cast<jstring>(env->CallObjectMethod(cls, s.classGetName));
  Check(env, s);
  std::string out = ToStd(env, name);
  env->DeleteLocalRef(name);
  return out;
}

// Array names already have descriptor shape and only need slashes: "[Ljava.lang.String;" becomes
// "[Ljava/lang/String;". Any other name that is not a primitive gets its L and semicolon.
std::string DescriptorOfClassName(const std::string& name) {
  static const std::map<std::string, std::string, std::less<>> kPrimitives = {
      {"boolean", "Z"}, {"byte", "B"},  {"char", "C"},   {"short", "S"}, {"int", "I"},
      {"long", "J"},    {"float", "F"}, {"double", "D"}, {"void", "V"}};
  if (auto it = kPrimitives.find(name); it != kPrimitives.end()) return it->second;
  if (!name.empty() && name[0] == '[') return Slashed(name);
  return "L" + Slashed(name) + ";";
}

// The way back, for references only: "Ljava/lang/String;" gives "java.lang.String" and "[I" stays
// as it is. A primitive would come back as its letter, not its name, so callers deal with those
// first.
std::string ClassNameOfDescriptor(const std::string& d) {
  if (d[0] == 'L') return Dotted(d.substr(1, d.size() - 2));
  return Dotted(d);
}

// Splits a descriptor completely or throws: "(I[JLjava/lang/String;)V" gives the parameters I, [J
// and Ljava/lang/String; with the result V.
Descriptor ParseDescriptor(const std::string& d) {
  Descriptor out;
  auto bad = [&] { return Exception(fmt::format("'{}' is not a JNI method descriptor", d)); };
  if (d.empty() || d[0] != '(') throw bad();
  std::size_t i = 1;
  // Reads one type and moves `at` past it, keeping its array brackets. V passes only as a bare
  // result: after a bracket `at` is no longer `start`, so "[V" is refused.
  auto one = [&](std::size_t& at, bool isResult) {
    std::size_t start = at;
    while (at < d.size() && d[at] == '[') ++at;
    if (at >= d.size()) throw bad();
    if (d[at] == 'L') {
      auto end = d.find(';', at);
      // Refuses a class name with no closing semicolon, and the empty name "L;".
      if (end == std::string::npos || end == at + 1) throw bad();
      at = end + 1;
    } else if (std::string_view(isResult && at == start ? "ZBCSIJFDV" : "ZBCSIJFD").find(d[at]) !=
               std::string_view::npos) {
      ++at;
    } else {
      throw bad();
    }
    return d.substr(start, at - start);
  };
  while (i < d.size() && d[i] != ')') out.params.push_back(one(i, false));
  // The loop also stops at the end of the text, which means the closing parenthesis is missing.
  if (i >= d.size()) throw bad();
  ++i;
  out.result = one(i, true);
  // Anything after the result, as in "()VI", is an error.
  if (i != d.size()) throw bad();
  return out;
}

bool IsReference(const std::string& d) { return d[0] == 'L' || d[0] == '['; }

namespace {

// The descriptor of a type Java and the game write alike; empty for the others.
std::string_view ValueDescriptor(Type type) {
  switch (type) {
    case Type::Bool:
      return "Z";
    case Type::Int:
      return "I";
    case Type::Float:
      return "F";
    case Type::String:
      return "Ljava/lang/String;";
    default:
      return {};
  }
}

}  // namespace

// An Object has no descriptor here because its Java class is unknown, so FindMethod and
// GetStaticField use reflection for it before they would ask.
std::string ResultDescriptor(Type result, const std::string& where) {
  if (result == Type::Void) return "V";
  std::string_view d = ValueDescriptor(result);
  if (d.empty()) throw Exception(fmt::format("{}: a host call cannot return a {}", where, TypeName(result)));
  return std::string(d);
}

// Describes the value itself, not what some method declares. JNI matches descriptors exactly, so
// an object whose runtime class is a subclass of the parameter's class needs a declared signature.
std::string ArgumentDescriptor(const Value& a) {
  if (std::string_view d = ValueDescriptor(a.GetType()); !d.empty()) return std::string(d);
  switch (a.GetType()) {
    case Type::Object: {
      auto* o = dynamic_cast<const JniObject*>(a.As<Object>().Handle().get());
      return o ? DescriptorOfClassName(o->RuntimeClass()) : "Ljava/lang/Object;";
    }
    case Type::Proxy: {
      auto p = a.As<std::shared_ptr<const ProxyRef>>();
      return p ? DescriptorOfClassName(p->InterfaceName()) : "Ljava/lang/Object;";
    }
    case Type::Runnable:
      return "Ljava/lang/Runnable;";
    default:
      return "Ljava/lang/Object;";  // null
  }
}

}  // namespace java::jni
