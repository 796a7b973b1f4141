package com.ad;

/** What the host reports about each ad, by type and spot name. */
public interface AdEventInterface {
  void onAdLoad(String type, String spot);

  void onAdShow(String type, String spot);

  void onUserReward(String type, String spot);

  void onAdClose(String type, String spot);

  void onAdShowFail(String type, String spot);
}
