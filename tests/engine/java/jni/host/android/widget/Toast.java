package android.widget;

import android.content.Context;
import liechat.testhost.Host;

/** Android's Toast with Android's signatures; it records instead of showing. */
public class Toast {
  public static final int LENGTH_SHORT = 0;
  public static final int LENGTH_LONG = 1;

  private Toast() {}

  public static Toast makeText(Context context, CharSequence text, int duration) {
    Host.call("android.widget.Toast::makeText", context, text == null ? null : text.toString(), duration);
    return (Toast) Host.answer("android.widget.Toast", "makeText", new Toast());
  }

  public void show() {
    Host.call("android.widget.Toast#show");
    Host.answer("android.widget.Toast", "show", null);
  }
}
