package liechat.testhost;

import com.ad.AdEventInterface;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.PrintWriter;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The test host's memory: every call in the line form of the game's
 * recording host (com.ad.AdCall#showAd("NativeAD_M","WinPanel","")), answers
 * configured by hostcfg lines (returns JSON / throws "MSG" / null / default,
 * and blocks: a hung host whose call never returns),
 * and the host's side of proxy reports and messages, each made from a thread
 * of the host's own. With the system property liechat.testhost.record set,
 * every line is also appended to that file as it is made; the property
 * liechat.testhost.hostcfg holds hostcfg lines (joined by ';') that hold from
 * the VM's start, for answers no scenario could ask for (blocks).
 */
public final class Host {
  private Host() {}

  private static final Object LOCK = new Object();
  private static final List<String> calls = new ArrayList<>();
  private static final Map<String, Rule> rules = new HashMap<>();
  private static boolean recording = true;
  private static long count;
  private static PrintWriter file;
  private static volatile AdEventInterface proxy;

  static {
    String path = System.getProperty("liechat.testhost.record");
    if (path != null && !path.isEmpty()) {
      try {
        file = new PrintWriter(new OutputStreamWriter(new FileOutputStream(path), StandardCharsets.UTF_8), true);
      } catch (IOException e) {
        throw new IllegalStateException("cannot write the record " + path + ": " + e.getMessage());
      }
    }
  }

  static {
    String lines = System.getProperty("liechat.testhost.hostcfg");
    if (lines != null) {
      for (String line : lines.split(";")) {
        if (!line.trim().isEmpty()) hostcfg(line);
      }
    }
  }

  private static final class Rule {
    final String kind;  // returns, throws, null, blocks
    final Object value;

    Rule(String kind, Object value) {
      this.kind = kind;
      this.value = value;
    }
  }

  // ---- recording ----

  /** Records HEAD(args), e.g. call("com.ad.AdCall#showAd", type, spot, mark). */
  public static void call(String head, Object... args) {
    synchronized (LOCK) {
      ++count;
      if (!recording) return;
      StringBuilder line = new StringBuilder(head).append('(');
      for (int i = 0; i < args.length; ++i) {
        if (i > 0) line.append(',');
        line.append(json(args[i]));
      }
      String text = line.append(')').toString();
      calls.add(text);
      if (file != null) file.println(text);
    }
  }

  /** The calls recorded since the last take, one a line. */
  public static String takeCalls() {
    synchronized (LOCK) {
      String out = String.join("\n", calls);
      calls.clear();
      return out;
    }
  }

  /** Calls made so far, recorded or not. */
  public static int callCount() {
    synchronized (LOCK) {
      return (int) count;
    }
  }

  /** Off: calls are counted only (a long run keeps no memory of them). */
  public static void setRecording(boolean on) {
    synchronized (LOCK) {
      recording = on;
    }
  }

  static String json(Object o) {
    if (o == null) return "null";
    if (o instanceof String) return quote((String) o);
    if (o instanceof Integer || o instanceof Boolean) return o.toString();
    if (o instanceof Float) {
      float f = (Float) o;
      if (Float.isNaN(f)) return "NaN";
      if (Float.isInfinite(f)) return f > 0 ? "Infinity" : "-Infinity";
      return Float.toString(f);
    }
    if (o instanceof TestActivity) return "activity";
    if (java.lang.reflect.Proxy.isProxyClass(o.getClass()))
      return "proxy:" + o.getClass().getInterfaces()[0].getName();
    if (o instanceof Runnable) return "runnable";
    return o.getClass().getName();
  }

  // As the game writes JSON strings: UTF-8 kept, control characters escaped.
  static String quote(String s) {
    StringBuilder b = new StringBuilder("\"");
    for (int i = 0; i < s.length(); ++i) {
      char c = s.charAt(i);
      switch (c) {
        case '"': b.append("\\\""); break;
        case '\\': b.append("\\\\"); break;
        case '\b': b.append("\\b"); break;
        case '\f': b.append("\\f"); break;
        case '\n': b.append("\\n"); break;
        case '\r': b.append("\\r"); break;
        case '\t': b.append("\\t"); break;
        default:
          if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
          else b.append(c);
      }
    }
    return b.append('"').toString();
  }

  /** Live threads of the VM with this name. */
  public static int threadsNamed(String name) {
    int n = 0;
    for (Thread t : Thread.getAllStackTraces().keySet())
      if (t.getName().equals(name)) ++n;
    return n;
  }

  // ---- answers ----

  /** What TARGET.METHOD answers: as configured, else {@code dflt}. */
  public static Object answer(String target, String method, Object dflt) {
    Rule rule;
    synchronized (LOCK) {
      rule = rules.get(target + "." + method);
    }
    if (rule == null) return dflt;
    switch (rule.kind) {
      case "throws":
        throw new RuntimeException((String) rule.value);
      case "null":
        return null;
      case "blocks":
        // A host that never answers: the call waits for good.
        while (true) {
          try {
            Thread.sleep(Long.MAX_VALUE);
          } catch (InterruptedException e) {
            // still waiting
          }
        }
      default:
        return rule.value;
    }
  }

  /** TARGET.METHOD returns JSON | throws "MSG" | null | blocks | default. */
  public static void hostcfg(String text) {
    String t = text.trim();
    int space = t.indexOf(' ');
    String targetMethod = space < 0 ? t : t.substring(0, space);
    String rest = space < 0 ? "" : t.substring(space + 1).trim();
    int dot = targetMethod.lastIndexOf('.');
    if (dot <= 0 || dot == targetMethod.length() - 1)
      throw new IllegalArgumentException("hostcfg: expected TARGET.METHOD first, got '" + targetMethod + "'");
    int verbEnd = rest.indexOf(' ');
    String verb = verbEnd < 0 ? rest : rest.substring(0, verbEnd);
    String arg = verbEnd < 0 ? "" : rest.substring(verbEnd + 1).trim();
    Rule rule;
    switch (verb) {
      case "returns": {
        Object v = parseJson(arg);
        rule = v == null ? new Rule("null", null) : new Rule("returns", v);
        break;
      }
      case "throws":
        rule = new Rule("throws", arg.startsWith("\"") ? (String) parseJson(arg) : arg);
        break;
      case "null":
        rule = new Rule("null", null);
        break;
      case "blocks":
        rule = new Rule("blocks", null);
        break;
      case "default":
        rule = null;
        break;
      default:
        throw new IllegalArgumentException("hostcfg " + targetMethod + ": unknown answer '" + verb + "'");
    }
    synchronized (LOCK) {
      if (rule == null) rules.remove(targetMethod);
      else rules.put(targetMethod, rule);
    }
  }

  /** Forgets every configured answer and every call. */
  public static void reset() {
    synchronized (LOCK) {
      rules.clear();
      calls.clear();
      count = 0;
      recording = true;
    }
  }

  // null, true, false, an int, another number (a float) or a string.
  static Object parseJson(String s) {
    if (s.equals("null")) return null;
    if (s.equals("true")) return Boolean.TRUE;
    if (s.equals("false")) return Boolean.FALSE;
    if (s.startsWith("\"")) {
      StringBuilder b = new StringBuilder();
      int i = 1;
      for (; i < s.length() && s.charAt(i) != '"'; ++i) {
        char c = s.charAt(i);
        if (c != '\\') {
          b.append(c);
          continue;
        }
        char e = s.charAt(++i);
        switch (e) {
          case 'b': b.append('\b'); break;
          case 'f': b.append('\f'); break;
          case 'n': b.append('\n'); break;
          case 'r': b.append('\r'); break;
          case 't': b.append('\t'); break;
          case 'u':
            b.append((char) Integer.parseInt(s.substring(i + 1, i + 5), 16));
            i += 4;
            break;
          default: b.append(e);
        }
      }
      if (i != s.length() - 1) throw new IllegalArgumentException("not one JSON string: " + s);
      return b.toString();
    }
    if (s.matches("-?\\d+")) return Integer.valueOf(s);
    return Float.valueOf(s);
  }

  // ---- the host calling the game ----

  public static void rememberProxy(AdEventInterface events) {
    proxy = events;
  }

  /** Whether the proxy the game registered says it equals itself (it is asked, not compared). */
  public static boolean proxyEqualsItself() {
    AdEventInterface p = proxy;
    return p != null && p.equals(p);
  }

  private interface Body {
    void run() throws Throwable;
  }

  // Runs the body on a thread of the host's own and waits for it, so that
  // what it queued on the game's main loop is there when this returns.
  private static void onHostThread(String name, Body body) throws Throwable {
    Throwable[] error = new Throwable[1];
    Thread t = new Thread(() -> {
      try {
        body.run();
      } catch (Throwable e) {
        error[0] = e;
      }
    }, name);
    t.start();
    t.join();
    if (error[0] != null) throw error[0];
  }

  private static void report(AdEventInterface p, String method, String type, String spot) throws Throwable {
    Method m;
    try {
      m = AdEventInterface.class.getMethod(method, String.class, String.class);
    } catch (NoSuchMethodException e) {
      throw new IllegalArgumentException("com.ad.AdEventInterface has no method " + method);
    }
    try {
      m.invoke(p, type, spot);
    } catch (InvocationTargetException e) {
      throw e.getCause();
    }
  }

  /** The host reports METHOD(type, spot) to the game's proxy from a thread of its own. */
  public static void callProxy(String method, String type, String spot) throws Throwable {
    AdEventInterface p = proxy;
    if (p == null)
      throw new IllegalStateException("the host cannot call " + method + ": the game has given it no proxy");
    onHostThread("host-ads", () -> report(p, method, type, spot));
  }

  /**
   * {@code threads} host threads at once, thread k reporting
   * onAdLoad("k", "i") for i = 0 .. perThread-1, in that order.
   */
  public static void burst(int threads, int perThread) throws Throwable {
    AdEventInterface p = proxy;
    if (p == null) throw new IllegalStateException("the game has given the host no proxy");
    Thread[] all = new Thread[threads];
    Throwable[] error = new Throwable[1];
    for (int k = 0; k < threads; ++k) {
      String name = Integer.toString(k);
      all[k] = new Thread(() -> {
        try {
          for (int i = 0; i < perThread; ++i) p.onAdLoad(name, Integer.toString(i));
        } catch (Throwable e) {
          synchronized (error) {
            error[0] = e;
          }
        }
      }, "host-burst-" + k);
    }
    for (Thread t : all) t.start();
    for (Thread t : all) t.join();
    if (error[0] != null) throw error[0];
  }

  /** The app's life reaching the game (TestActivity.message to "app"), from a thread of the app's own. */
  public static void appEvent(String event) throws Throwable {
    onHostThread("app-life", () -> {
      switch (event) {
        case "pause": liechat.bridge.Game.pause(); break;
        case "resume": liechat.bridge.Game.resume(); break;
        case "lowMemory": liechat.bridge.Game.lowMemory(); break;
        case "main":
          System.out.println("second Game.main: status "
              + liechat.bridge.Game.main(TestActivity.activity, new String[] {"--headless"}));
          break;
        default: throw new IllegalArgumentException("no such app event: " + event);
      }
    });
  }

  /** The host sends a message to a named scene object from a thread of its own. */
  public static void sendMessage(String target, String message, String arg) throws Throwable {
    onHostThread("host-messages", () -> liechat.bridge.HostMessages.send(target, message, arg));
  }
}
