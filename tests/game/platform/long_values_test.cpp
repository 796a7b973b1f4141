// What the host sends can be as long as it likes: the log lines that quote
// it keep its first bytes and say how long it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform_run.h"

namespace {

// 1 << 20 is 1048576, the byte count that the cut lines must quote, so the two numbers change
// together.
const std::string kHuge(1 << 20, 'V');  // 1 MiB of one letter
// Bounds the whole line: the prefix, the bytes that were kept and the length note.
constexpr std::size_t kLongestLine = 1000;

struct LongCase {
  const char* what;
  // Receives the run by reference, so a row can send a message, call the proxy or set up a host
  // failure.
  std::function<void(PlatformRun&)> send;
  const char* logged;  // the start of the line that quotes the value
};

class LongValues : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongValues, AreCutInTheLogLine) {
  PlatformRun run;
  eng::LogCapture log;
  GetParam().send(run);
  // HostMessage runs a frame of its own, but the proxy and ShowAd rows do not, so one more frame
  // is run here for all rows.
  run.Frame();
  // Without this flag a value that was never logged would pass, since the loop would find no line
  // to object to.
  bool quoted = false;
  for (const auto& line : log.Lines()) {
    // Every line is held to the limit, not just the one that quotes the value. A failure prints
    // 200 characters at most, so it cannot flood the output with the megabyte.
    EXPECT_LT(line.text.size(), kLongestLine) << line.text.substr(0, 200);
    if (line.text.starts_with(GetParam().logged)) {
      quoted = true;
      EXPECT_NE(line.text.find("... (1048576 bytes)"), std::string::npos) << line.text.substr(0, 200);
    }
  }
  EXPECT_TRUE(quoted) << GetParam().logged;
}

INSTANTIATE_TEST_SUITE_P(
    Host, LongValues,
    ::testing::Values(
        LongCase{"SettingText", [](PlatformRun& r) { r.HostMessage("PlatformSetting", "SetAdChannel", kHuge); },
                 "SetAdChannel:VVV"},
        LongCase{"UnknownMessage", [](PlatformRun& r) { r.HostMessage("PlatformSetting", kHuge, "x"); }, "message VVV"},
        LongCase{"UnknownObject", [](PlatformRun& r) { r.HostMessage(kHuge, "SetAdChannel", "1"); },
                 "message SetAdChannel: no active object named VVV"},
        LongCase{"AdReportType",
                 [](PlatformRun& r) {
                   // The long text stands in for the ad type here and for the method name in the
                   // next row, because the two are quoted by different log lines.
                   r.Host().HostCallProxy("onAdShow", {java::Value(kHuge), java::Value("WinPanel")},
                                          AdEventInterface::kInterface);
                 },
                 "AdEventInterface-onAdShow-VVV"},
        LongCase{"AdReportMethod",
                 [](PlatformRun& r) {
                   r.Host().HostCallProxy(kHuge, {java::Value("NativeAD_L"), java::Value("WinPanel")},
                                          AdEventInterface::kInterface);
                 },
                 "the host called VVV"},
        LongCase{"HostFailure",
                 [](PlatformRun& r) {
                   r.Host().Hostcfg("com.ad.AdCall.showAd throws \"" + kHuge + "\"");
                   // The host's exception must end up in the log: if it escaped from ShowAd, it
                   // would leave the send and fail the test.
                   r.Ads().ShowAd(ADType::NativeAD_S, ADSpot::WinPanel, "");
                 },
                 "VVV"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
