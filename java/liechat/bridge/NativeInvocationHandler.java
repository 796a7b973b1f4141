package liechat.bridge;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * Stands behind a java.lang.reflect.Proxy that implements a host interface
 * for the game (e.g. com.ad.AdEventInterface). Each interface call is handed
 * to the game, which queues it on its main loop; the host's thread does not
 * wait for it to take effect. Object's own methods are answered here.
 */
final class NativeInvocationHandler implements InvocationHandler {
  private final long handle;  // the game's key for the proxy it stands for

  private NativeInvocationHandler(long handle) {
    this.handle = handle;
  }

  static Object newProxy(Class<?> iface, long handle) {
    return Proxy.newProxyInstance(iface.getClassLoader(), new Class<?>[] {iface},
        new NativeInvocationHandler(handle));
  }

  @Override
  public Object invoke(Object proxy, Method method, Object[] args) throws Throwable {
    if (method.getDeclaringClass() == Object.class) {
      switch (method.getName()) {
        case "hashCode":
          return System.identityHashCode(proxy);
        case "equals":
          return proxy == args[0];
        case "toString":
          return "proxy:" + proxy.getClass().getInterfaces()[0].getName();
        default:
          throw new UnsupportedOperationException(method.toString());
      }
    }
    call(handle, method.getName(), args == null ? new Object[0] : args);
    return null;
  }

  private static native void call(long handle, String method, Object[] args);
}
