#include "platform/ADInterface.h"

void ADInterface::Init() {
  MonoSingletonBase::Init();
  eng::KeepAcrossLoads(Object());
  Object().SetName("ADInterface");
}
