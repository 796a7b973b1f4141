#pragma once
// Weak references between scene objects and components. A Ref reads as empty
// once its target has been destroyed, even while something else still holds
// the memory, so code can test a reference before using it.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace eng {

class SceneObject;
class Component;
class Transform;

bool IsAlive(const SceneObject& object);
bool IsAlive(const Component& component);
bool IsAlive(const Transform& transform);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                                   // NOLINT: allows `ref = nullptr`
  Ref(const std::shared_ptr<T>& target) : ptr_(target) {}  // NOLINT
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : ptr_(other.weak()) {}  // NOLINT

  // The target, or nullptr when it is absent or destroyed.
  T* get() const {
    auto locked = ptr_.lock();
    if (!locked || !IsAlive(*locked)) return nullptr;
    return locked.get();
  }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { ptr_.reset(); }
  const std::weak_ptr<T>& weak() const { return ptr_; }

  // Same target (destroyed targets compare by identity too).
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return !ptr_.owner_before(other.weak()) && !other.weak().owner_before(ptr_) &&
           ptr_.lock().get() == other.weak().lock().get();
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* Checked() const;
  std::weak_ptr<T> ptr_;
};

[[noreturn]] void ThrowEmptyRef(const char* typeName);

template <class T>
T* Ref<T>::Checked() const {
  T* p = get();
  if (!p) ThrowEmptyRef(typeid(T).name());
  return p;
}

}  // namespace eng
