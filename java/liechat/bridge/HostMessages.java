package liechat.bridge;

/**
 * The host's road to the game's named scene objects ("PlatformSetting",
 * "ADInterface"). Callable from any thread: the message is queued and handled
 * on the game's main loop, in the order messages arrive.
 */
public final class HostMessages {
  private HostMessages() {}

  /**
   * Sends {@code message} with its one string {@code arg} (null reads as empty
   * text) to the scene object named {@code target}. Throws
   * IllegalStateException when no game runs to take it.
   */
  public static native void send(String target, String message, String arg);
}
