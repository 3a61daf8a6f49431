#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/log/debug_log.hpp"
#include "platform/media/audio.hpp"
#include "platform/media/picture.hpp"
#include "platform/net/http.hpp"
#include "platform/random/random.hpp"
#include "platform/runtime/controller.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/advertising.hpp"
#include "platform/services/chat.hpp"
#include "platform/services/device.hpp"
#include "platform/services/game_services.hpp"
#include "platform/services/purchasing.hpp"
#include "platform/store/durable_file.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/time/date_time.hpp"
#include "platform/time/frame_time.hpp"
#include "platform/util/result.hpp"

namespace caseroll {

struct GameData;

// Everything outside the game that a run talks to; tests pass fakes, the app the real ones.
struct Services {
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<LocalClock> clock;
    std::unique_ptr<Random> random;
    std::unique_ptr<DebugLog> log;
    std::unique_ptr<PictureLoader> pictures;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Device> device;
    std::unique_ptr<GameServices> gameServices;
    std::unique_ptr<Http> http;
    std::unique_ptr<Advertising> advertising;
    // The saves and the opening the server has not acknowledged yet; none in runs that keep
    // nothing between launches.
    std::unique_ptr<DurableFile> outbox;
    // The history actions not yet posted; none in runs that keep nothing between launches.
    std::unique_ptr<DurableFile> historyQueue;
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<Purchasing> purchasing;
};

// The game context: owns the scene, the services, the frame loop, the controller slots and
// the parts of the layers above.
// Many games may live in one process; nothing here is global.
class Game final : public SceneObserver {
public:
    Game(Services services, std::shared_ptr<const GameData> data, Vec2 screenSize = {1920, 1080});
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Scene& scene() { return scene_; }
    PreferenceStore& prefs() { return *services_.prefs; }
    LocalClock& clock() { return *services_.clock; }
    Random& random() { return *services_.random; }
    DebugLog& log() { return *services_.log; }
    const PictureLoader& pictures() const { return *services_.pictures; }
    Audio& audio() { return *services_.audio; }
    Device& device() { return *services_.device; }
    GameServices& gameServices() { return *services_.gameServices; }
    Http& http() { return *services_.http; }
    Advertising& advertising() { return *services_.advertising; }
    DurableFile* outbox() { return services_.outbox.get(); }
    DurableFile* historyQueue() { return services_.historyQueue.get(); }
    ChatService& chat() { return *services_.chat; }
    Purchasing& purchasing() { return *services_.purchasing; }
    FrameTime& time() { return time_; }
    const GameData& data() const { return *data_; }
    // The slot of the controller of type T that registered itself: the one a screen means
    // when it names that controller. The engine knows no controller; a slot is made on first
    // use and reads null until its controller sets it, and again once it is gone.
    template <typename T>
    Slot<T>& slot() {
        std::shared_ptr<void>& s = slots_[std::type_index(typeid(Slot<T>))];
        if (!s) s = std::make_shared<Slot<T>>();
        return *static_cast<Slot<T>*>(s.get());
    }

    // Binds and wakes every controller of the scene not yet woken (the creation steps), in
    // tree order. Binding errors leave the game unbuilt.
    Status awakeScene();
    // One logic step of `delta` seconds: first-frame steps of new controllers, every update,
    // the routine step, then the removals queued during the step.
    void frame(float delta);
    // Advances the logic by the real time of a drawn frame, in whole steps of kLogicStep:
    // several after a frame that ran late, none after one that ran early; the rest carries
    // over to the next call. Returns the steps run.
    int advance(float seconds);
    void quit();
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }

    // Presses the shown control of that name, as a player would.
    Status press(std::string_view elementName);
    // Runs "Class.op": on the nearest such controller above `from`, else on the first live one.
    Status invoke(std::string_view op, std::string_view arg, Element* from = nullptr);

    void startRoutine(Controller& owner, std::string_view name);
    void stopRoutines(Controller& owner, std::string_view name);
    int runningRoutines(std::string_view name) const;
    // True while any live controller waits on the server (see Controller::waitingForSeed).
    bool waitingForSeed() const;

    // Game-wide objects of the layers above the engine (the player's state, ...): the game owns
    // them and finds them by type; the engine knows none of them. They outlive the scene, so
    // controllers may use them until their own end.
    template <typename T>
    T& addPart(std::unique_ptr<T> part) {
        T& ref = *part;
        parts_.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(part))});
        return ref;
    }
    template <typename T>
    T* part() const {
        for (const auto& [type, p] : parts_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(p.get());
        return nullptr;
    }

    template <typename T>
    T* controller() const {
        for (const auto& entry : controllers_)
            if (!entry.alive.expired())
                if (auto* t = dynamic_cast<T*>(entry.c)) return t;
        return nullptr;
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
    struct Entry {
        Controller* c;
        std::weak_ptr<void> alive;
    };
    struct RunningRoutine {
        Controller* owner;
        std::weak_ptr<void> alive;
        std::string name;
        Routine routine;
        bool stopped = false;
    };

    void subtreeCopied(Element& root) override;
    void elementDestroying(Element& e) override;
    Status adopt(Element& root, bool skipTemplates);
    void collect(Element& e, std::vector<Controller*>& out, bool skipTemplates);
    void stepRoutines();

    Services services_;
    std::shared_ptr<const GameData> data_;
    // Declared before the scene so that they are destroyed after every controller.
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> parts_;
    Scene scene_;
    FrameTime time_;
    std::vector<Entry> controllers_;
    // The controllers whose update does something, in the order of controllers_.
    std::vector<Entry> updating_;
    std::vector<Entry> pendingStart_;
    // A controller went with its element since the lists were last swept.
    bool controllerGone_ = false;
    std::vector<RunningRoutine> routines_;
    bool quitRequested_ = false;
    bool quitDone_ = false;
    // Real time not yet run as logic steps, in whole microseconds so that frames of exactly
    // one step never drift into none or two.
    long long pendingMicros_ = 0;
};

}  // namespace caseroll
