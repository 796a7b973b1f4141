package liechat.bridge;

/**
 * A game task handed to the host, e.g. for runOnUiThread. It runs once: the
 * game lets go of the task when it has run.
 */
final class NativeRunnable implements Runnable {
  private final long handle;  // the game's key for the task

  NativeRunnable(long handle) {
    this.handle = handle;
  }

  @Override
  public void run() {
    run(handle);
  }

  private static native void run(long handle);
}
