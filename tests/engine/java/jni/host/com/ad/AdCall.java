package com.ad;

import liechat.testhost.Host;

/** The host's ad calls. */
public class AdCall {
  private static final AdCall INSTANCE = new AdCall();

  public static AdCall getInstance() {
    Host.call("com.ad.AdCall::getInstance");
    return (AdCall) Host.answer("com.ad.AdCall", "getInstance", INSTANCE);
  }

  public void showAd(String type, String spot, String mark) {
    Host.call("com.ad.AdCall#showAd", type, spot, mark);
    Host.answer("com.ad.AdCall", "showAd", null);
  }

  public void closeAd(String type, String spot, String mark) {
    Host.call("com.ad.AdCall#closeAd", type, spot, mark);
    Host.answer("com.ad.AdCall", "closeAd", null);
  }
}
