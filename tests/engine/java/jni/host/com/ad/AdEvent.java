package com.ad;

import liechat.testhost.Host;

/** Where the game registers the object the host reports ad events to. */
public class AdEvent {
  private static final AdEvent INSTANCE = new AdEvent();

  public static AdEvent getInstance() {
    Host.call("com.ad.AdEvent::getInstance");
    return (AdEvent) Host.answer("com.ad.AdEvent", "getInstance", INSTANCE);
  }

  public void setAdInterface(AdEventInterface events) {
    Host.call("com.ad.AdEvent#setAdInterface", events);
    Host.answer("com.ad.AdEvent", "setAdInterface", null);
    Host.rememberProxy(events);
  }
}
