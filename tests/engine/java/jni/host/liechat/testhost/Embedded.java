package liechat.testhost;

import liechat.bridge.Game;

/**
 * A test host that owns the process, as an app's JVM does: it loads the
 * game's library and runs the game on its main thread with TestActivity as
 * the host activity; the process ends with the game's status.
 *
 * <pre>
 * java -Djava.library.path=DIR -cp liechat-bridge.jar:liechat-testhost.jar \
 *     liechat.testhost.Embedded [--case CASE] GAME ARGS...
 * </pre>
 *
 * A case tries what an app can get wrong, then (unless it says otherwise)
 * runs the game as usual: null-activity, wrong-activity, null-args, null-arg,
 * load-twice:COPY (a second copy of the library, COPY, is loaded first).
 */
public final class Embedded {
  private Embedded() {}

  public static void main(String[] args) {
    String kase = "";
    int first = 0;
    if (args.length >= 2 && args[0].equals("--case")) {
      kase = args[1];
      first = 2;
    }
    String[] game = new String[args.length - first];
    System.arraycopy(args, first, game, 0, game.length);

    System.loadLibrary("liechat");
    Object activity = TestActivity.activity;
    if (kase.equals("null-activity")) activity = null;
    if (kase.equals("wrong-activity")) activity = "MainActivity";
    if (kase.equals("null-args")) game = null;
    if (kase.equals("null-arg")) game = new String[] {"--headless", null};
    if (kase.startsWith("load-twice:")) {
      try {
        System.load(kase.substring("load-twice:".length()));
        System.out.println("the second copy loaded");
        System.exit(1);
      } catch (UnsatisfiedLinkError e) {
        System.out.println("second copy refused: " + e.getMessage());
      }
    }
    System.exit(Game.main(activity, game));
  }
}
