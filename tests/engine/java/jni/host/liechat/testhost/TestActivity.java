package liechat.testhost;

import android.content.Context;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * The host activity of the tests, found through its static field
 * {@code activity}. Its static methods hostcfg, proxy and message are how a
 * scenario drives this host (docs/scenarios.md).
 */
public final class TestActivity extends Context {
  public static TestActivity activity = new TestActivity();
  // Fields that hold no host activity, for the start-up checks of --jvm-activity.
  public static String name = "liechat test host";
  public static TestActivity none;

  // The host's UI thread. runOnUiThread waits for the task, so that what it
  // does comes in a known place among the other calls.
  private final ExecutorService ui = Executors.newSingleThreadExecutor(r -> {
    Thread t = new Thread(r, "host-ui");
    t.setDaemon(true);
    return t;
  });

  public boolean IsADEnable(String spot) {
    Host.call("activity#IsADEnable", spot);
    return (Boolean) Host.answer("activity", "IsADEnable", false);
  }

  public void OnExitGame() {
    Host.call("activity#OnExitGame");
    Host.answer("activity", "OnExitGame", null);
  }

  public void MoreGame() {
    Host.call("activity#MoreGame");
    Host.answer("activity", "MoreGame", null);
  }

  public void OnAboutInfo() {
    Host.call("activity#OnAboutInfo");
    Host.answer("activity", "OnAboutInfo", null);
  }

  public void runOnUiThread(Runnable task) throws InterruptedException, ExecutionException {
    Host.call("activity#runOnUiThread", task);
    Host.answer("activity", "runOnUiThread", null);
    ui.submit(task).get();
  }

  // ---- how a scenario drives the host ----

  public static void hostcfg(String text) {
    Host.hostcfg(text);
  }

  public static void proxy(String method, String type, String spot) throws Throwable {
    Host.callProxy(method, type, spot);
  }

  /**
   * A message to a scene object; to "app" it is the app's life instead:
   * pause, resume, lowMemory (liechat.bridge.Game, from a thread of the app's
   * own) or main (a second Game.main while the game runs, whose status is
   * printed).
   */
  public static void message(String target, String message, String arg) throws Throwable {
    if (target.equals("app")) {
      Host.appEvent(message);
      return;
    }
    Host.sendMessage(target, message, arg);
  }
}
