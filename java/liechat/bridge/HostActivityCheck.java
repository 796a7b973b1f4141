package liechat.bridge;

import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.List;

/**
 * Whether an object can serve the game as its host activity: the methods the
 * game calls on it, with the arguments it passes. A desktop run checks the
 * object its --jvm-activity field holds before the game starts, so that a
 * wrong field is named at once rather than when the back key finds nothing
 * to call.
 */
public final class HostActivityCheck {
  private HostActivityCheck() {}

  private static final String[] NAMES = {"IsADEnable", "OnExitGame", "MoreGame", "OnAboutInfo", "runOnUiThread"};
  private static final Class<?>[][] PARAMS = {{String.class}, {}, {}, {}, {Runnable.class}};
  private static final String[] SHOWN = {
      "boolean IsADEnable(String)", "OnExitGame()", "MoreGame()", "OnAboutInfo()", "runOnUiThread(Runnable)"};

  /**
   * What the object in the public static field {@code field} of {@code className}
   * lacks as a host activity, in a few words; empty text when it has it all.
   */
  public static String missing(String className, String field) throws ReflectiveOperationException {
    Object activity = Class.forName(className).getField(field).get(null);
    if (activity == null) return "the field holds null, not the host activity";
    List<String> absent = new ArrayList<>();
    for (int i = 0; i < NAMES.length; ++i) {
      try {
        Method m = activity.getClass().getMethod(NAMES[i], PARAMS[i]);
        if (i == 0 && m.getReturnType() != boolean.class && m.getReturnType() != Boolean.class) absent.add(SHOWN[i]);
      } catch (NoSuchMethodException e) {
        absent.add(SHOWN[i]);
      }
    }
    if (absent.isEmpty()) return "";
    return "the field holds a " + activity.getClass().getName() + ", not the host activity (it has no "
        + String.join(", no ", absent) + ")";
  }
}
