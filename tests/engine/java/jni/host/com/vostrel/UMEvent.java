package com.vostrel;

import liechat.testhost.Host;

/** The host's analytics class. */
public class UMEvent {
  private static final UMEvent INSTANCE = new UMEvent();
  private static final String C = "com.vostrel.UMEvent";

  public static UMEvent getInstance() {
    Host.call(C + "::getInstance");
    return (UMEvent) Host.answer(C, "getInstance", INSTANCE);
  }

  public void SendEvent(String name, String params) {
    Host.call(C + "#SendEvent", name, params);
    Host.answer(C, "SendEvent", null);
  }

  public void gameEvent(String name, String params) {
    Host.call(C + "#gameEvent", name, params);
    Host.answer(C, "gameEvent", null);
  }

  public void StartLevel(String level) {
    Host.call(C + "#StartLevel", level);
    Host.answer(C, "StartLevel", null);
  }

  public void FailLevel(String level) {
    Host.call(C + "#FailLevel", level);
    Host.answer(C, "FailLevel", null);
  }

  public void FinishLevel(String level) {
    Host.call(C + "#FinishLevel", level);
    Host.answer(C, "FinishLevel", null);
  }

  public void PayEvent(float price, float coin, int source) {
    Host.call(C + "#PayEvent", price, coin, source);
    Host.answer(C, "PayEvent", null);
  }

  public void PayEvent(float money, String item, int number, float price, int source) {
    Host.call(C + "#PayEvent", money, item, number, price, source);
    Host.answer(C, "PayEvent", null);
  }

  public void pageStart(String page) {
    Host.call(C + "#pageStart", page);
    Host.answer(C, "pageStart", null);
  }

  public void pageEnd(String page) {
    Host.call(C + "#pageEnd", page);
    Host.answer(C, "pageEnd", null);
  }
}
