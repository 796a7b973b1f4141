#pragma once
// Base of plain objects that must be unique. The first access constructs the
// instance with T's parameterless constructor (which is where data holders
// load their files); it then lives until the process ends.
template <class T>
class SingletonBase {
 public:
  static T& Instance() {
    if (!instance) instance = new T();  // never freed: reachable for the whole run
    return *instance;
  }
  // One-time set-up; the owner calls it, never the base.
  virtual void Init() {}
  virtual ~SingletonBase() = default;

 protected:
  SingletonBase() = default;
  SingletonBase(const SingletonBase&) = default;
  SingletonBase& operator=(const SingletonBase&) = default;
  static inline T* instance = nullptr;
};
