/*
 * Sets up one run of the game and takes it down again. The constructor first settles the
 * process-wide state (content root and overlays, data folder, preferences, random seed, component
 * types), then picks the host backend, then the audio toolkit, and makes the engine last, since it
 * runs on top of all of these. Start() loads the first scene and RunFrame() moves the game and
 * then its audio on. The destructor lets the engine go first and puts back the host and audio
 * backends that were installed before.
 */
#include "wiring/game_app.h"

#include <random>
#include <stdexcept>

#include "chat/LevelConfigData.h"
#include "engine/base/files.h"
#include "engine/base/platform.h"
#include "engine/base/prefs.h"
#include "engine/base/random.h"
#include "engine/base/resources.h"
#include "engine/ui/widgets.h"
#include "host/desktop_host.h"
#include "platform/ADInterface.h"
#include "platform/BuildSetting.h"
#include "platform/CollectInfoEvent.h"
#include "wiring/game_components.h"

namespace {

// "Progress could not be saved; the game will try again."
constexpr const char* kSaveFailedToast = "进度未能保存，稍后会再试";

// The recording host, alone or under the desktop host (which stands on it):
// it sees every call and takes the scenario's host commands; its proxy calls
// come from a thread of its own, its messages are posted as a host's would be.
class RecordingControl : public HostControl {
 public:
  // The same object may be passed twice: with the plain recording host it both records and
  // answers. Both are held by reference and must outlive this control.
  RecordingControl(java::RecordingBackend& host, java::Backend& answering) : host_(host), answering_(answering) {}
  java::Backend& Backend() override { return answering_; }
  int AddObserver(Observer observer) override { return host_.AddObserver(std::move(observer)); }
  void RemoveObserver(int id) override { host_.RemoveObserver(id); }
  void Hostcfg(std::string_view text) override { host_.Hostcfg(text); }
  void CallProxy(const std::string& method, const std::vector<std::string>& args) override {
    host_.HostCallProxy(method, std::vector<java::Value>(args.begin(), args.end()));
  }
  void SendMessage(const std::string& object, const std::string& message, const std::string& arg) override {
    eng::Engine::Current().PostHostMessage(object, message, arg);
  }

 private:
  java::RecordingBackend& host_;
  java::Backend& answering_;
};

}  // namespace

AudioBackend SilentAudioBackend(eng::AudioItems items) {
  auto silent = std::make_unique<eng::SilentAudio>(std::move(items));
  // The raw pointer is taken before the move and stays good after it, because moving a unique_ptr
  // does not move its object. The two callbacks must not be called once the toolkit is gone.
  eng::SilentAudio* raw = silent.get();
  return {std::move(silent), [raw](float dt) { raw->Advance(dt); }, [raw](double now) { return raw->NextDue(now); }};
}

GameApp::GameApp(const AppOptions& options, const AudioFactory& audio) {
  // An archive given with --content is the whole content, as it ships inside
  // an app package: it stands in for the folder next to the executable.
  std::filesystem::path root;
  std::vector<std::filesystem::path> overlays;
  // Folders keep their order as overlays, while an archive becomes the root; of several archives
  // the last one counts. For example, folder a, game.zip, folder b gives root game.zip with
  // overlays a, b. The error_code forms do not throw, so a missing path ends in the message below.
  for (const auto& given : options.overlays) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(given, ec))
      root = given;
    else if (std::filesystem::is_directory(given, ec))
      overlays.push_back(given);
    else
      throw std::runtime_error("--content " + given.string() + ": neither a folder nor a zip archive");
  }
  if (root.empty())
    root = options.programFile.empty() ? eng::Resources::FindBuiltinRootFromExecutable()
                                       : eng::Resources::FindBuiltinRootBeside(options.programFile);
  if (root.empty())
    throw std::runtime_error(
        "cannot find the game's content folder next to " +
        (options.programFile.empty() ? std::string("the executable") : options.programFile.string()) +
        " (or give --content FILE.zip)");
  try {
    eng::Resources::SetBuiltinRoot(root);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("--content ") + e.what());
  }
  // The overlay list belongs to the process, so it is emptied before this run's folders are added.
  eng::Resources::ClearOverlays();
  for (const auto& overlay : overlays) eng::Resources::AddOverlay(overlay);

  dataDir_ = options.dataDir.empty() ? eng::Platform::DefaultPersistentDataPath() : options.dataDir;
  std::error_code ec;
  // A folder that already exists is no error here. It has to be there before the device identifier
  // and the preferences are read from it.
  std::filesystem::create_directories(dataDir_, ec);
  if (ec) throw std::runtime_error("cannot create the data folder " + dataDir_.string() + ": " + ec.message());
  eng::Platform::SetKind(eng::PlatformKind::Desktop);
  eng::Platform::SetPersistentDataPath(dataDir_.string());
  eng::Platform::SetApplicationDataPath(root.string());
  eng::Platform::DetectDevice();
  eng::Platform::LoadDeviceIdentifier(dataDir_);
  eng::Prefs::Open(dataDir_ / "prefs.json");

  // Kept so that Seed() can report it and a run can be repeated. The optional is tested, not its
  // value, so a given seed of 0 is used as it is.
  seed_ = options.seed ? *options.seed : std::random_device{}();
  eng::Random::Seed(seed_);

  eng::ui::RegisterWidgets();
  RegisterGameComponents();
  // These hold static state that outlives a GameApp; dropping it lets a second run in the same
  // process start afresh, before its own backend is installed.
  LevelConfigData::Unload();
  CollectInfoEvent::ForgetHandles();
  ADInterface::ForgetHandles();
  BuildSetting::Unload();

  // With a JVM host both host_ and desktop_ stay null, which Host() and Desktop() rely on.
  if (options.host == "jni") {
    control_ = MakeJniHost(options.jvm);
  } else {
    host_ = std::make_unique<java::RecordingBackend>();
    if (options.host == "desktop") {
      // Complaints about the settings are collected now and logged by Start().
      auto settings = host::LoadHostSettings(dataDir_, options.hostSettings,
                                             [this](const std::string& line) { hostErrors_.push_back(line); });
      // The desktop host keeps working on top of host_, so host_ is made first and must be
      // destroyed after it.
      desktop_ = std::make_unique<host::DesktopHost>(*host_, std::move(settings), dataDir_);
      control_ = std::make_unique<RecordingControl>(*host_, *desktop_);
    } else if (options.host == "recording") {
      control_ = std::make_unique<RecordingControl>(*host_, *host_);
    } else {
      throw std::runtime_error("--host " + options.host + ": no such host (recording, desktop, jni)");
    }
  }
  // Installed before the engine exists; the backend it replaces is remembered for the destructor.
  previousHost_ = java::SetBackend(&control_->Backend());
  audio_ = audio ? audio(eng::AudioItems::Load()) : SilentAudioBackend(eng::AudioItems::Load());
  if (!audio_.toolkit) throw std::logic_error("the audio factory made no toolkit");
  previousAudio_ = eng::SetAudioToolkit(audio_.toolkit.get());
  engine_ = std::make_unique<eng::Engine>();
  eng::ui::Install(*engine_);
  // An empty nextDue is not registered: calling an empty std::function would throw.
  if (audio_.nextDue) engine_->AddDueSource(audio_.nextDue);
  // The callback holds `this`, so its id is kept and the destructor removes it before anything it
  // touches goes.
  saveObserver_ = eng::files::AddSaveFailureObserver([this](const std::string&) {
    // Once a run: the game goes on, and each later save tries again.
    if (++saveFailures_ == 1 && desktop_) desktop_->Toast(kSaveFailedToast, 3.5f);
  });
  // The desktop host's ads lie in a band of its own under the game's screen.
  if (desktop_) engine_->GetWorld().SetBottomBand(desktop_->BandHeight());
}

// The order matters: the observer goes first because it uses desktop_, and the engine goes while
// the host and audio backends are still installed. control_, audio_ and host_ are destroyed after
// this body, when the process-wide pointers no longer lead to them.
GameApp::~GameApp() {
  eng::files::RemoveSaveFailureObserver(saveObserver_);
  engine_.reset();
  desktop_.reset();
  eng::SetAudioToolkit(previousAudio_);
  java::SetBackend(previousHost_);
}

java::RecordingBackend& GameApp::Host() {
  if (!host_) throw std::logic_error("this run's host is a JVM, not the recording host; use Control()");
  return *host_;
}

void GameApp::Start() {
  engine_->Start(0);
  for (const auto& line : hostErrors_) eng::Log::Error("desktop host: " + line);
  if (desktop_) {
    desktop_->ShowBand();
    desktop_->PushSettings();
  }
}

eng::SilentAudio& GameApp::Audio() {
  // The toolkit's real type decides, so a factory that fell back to SilentAudio passes too.
  auto* silent = dynamic_cast<eng::SilentAudio*>(audio_.toolkit.get());
  if (!silent) throw std::logic_error("this run plays through a real audio device; use Toolkit()");
  return *silent;
}

void GameApp::RunFrame(float dt) {
  engine_->RunFrame(dt);
  if (audio_.advance) audio_.advance(dt);
}
