package liechat.bridge;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * Stands behind a java.lang.reflect.Proxy that implements a host interface
 * for the game (e.g. com.ad.AdEventInterface). Its invoke is the game's: an
 * interface call is queued on the game's main loop and returns at once, with
 * nothing; Object's own hashCode, equals and toString are answered for the
 * proxy itself.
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
  public native Object invoke(Object proxy, Method method, Object[] args) throws Throwable;
}
