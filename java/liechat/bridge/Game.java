package liechat.bridge;

/**
 * The game, for an app whose JVM owns the process: load the game's library
 * ({@code System.loadLibrary("liechat")}), then call {@link #main} on the
 * thread the game is to run on. The app tells the running game when it goes
 * to the background and comes back, from any thread.
 */
public final class Game {
  private Game() {}

  /**
   * Runs the game in the calling thread until it ends, as the liechat command
   * line does with {@code args} (--content, --data-dir, --script,
   * --transcript, --seed, --screenshot, ...; --help lists them), through this
   * VM, with {@code activity} as the host activity the game calls. The host
   * is this VM unless {@code --host} says otherwise.
   *
   * @return the exit status: 0 when the game ended well, 1 when the run
   *     failed, 2 for arguments it cannot take, a missing activity, or a
   *     game that runs already (each says why on standard error)
   */
  public static native int main(Object activity, String[] args);

  /** The app went to the background: the running game loses focus and saves its record. */
  public static native void pause();

  /** The app came back: the running game regains focus. */
  public static native void resume();

  /** The system is short of memory: the running game lets go of what it can load again. */
  public static native void lowMemory();
}
