#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {

class Template;
class AssetStore;

// The game's screen in pixels, and the device settings that go with it. A
// window wider than `widest` (width / height, 0 for any) holds the screen as
// a centred column of its full height; `left` is that column's left edge in
// the window's pixels and `windowWidth` the window's own width.
struct Screen {
    // Edges the device keeps for itself (a notch, round corners, a home
    // indicator), in pixels from each side.
    struct Insets {
        float top = 0, right = 0, bottom = 0, left = 0;
    };

    int width = 1080;
    int height = 1920;
    float dpi = 160;
    int sleepTimeout = -2; // -1 never sleep, -2 the system setting
    int targetFrameRate = 60;
    int vSyncCount = 1;
    float widest = 0;
    int left = 0;
    int windowWidth = 1080;
    Insets windowSafe; // as the platform reports them for the window
    Insets safe;       // what of them falls on the screen: the interface keeps inside

    // The screen for a surface of this many pixels.
    void fit(int surfaceWidth, int surfaceHeight) {
        windowWidth = surfaceWidth;
        height = surfaceHeight;
        width = surfaceWidth;
        // Never narrower than `widest`: at that shape the game is exactly as there.
        if (widest > 0 && surfaceHeight > 0 && surfaceWidth > 0) {
            const auto column =
                static_cast<int>(std::ceil(static_cast<float>(surfaceHeight) * widest - 0.01f));
            width = std::clamp(column, 1, surfaceWidth);
        }
        left = (surfaceWidth - width) / 2;
        const float right = static_cast<float>(surfaceWidth - left - width);
        safe = {windowSafe.top, std::max(windowSafe.right - right, 0.0f), windowSafe.bottom,
                std::max(windowSafe.left - static_cast<float>(left), 0.0f)};
    }
};

// The running game: objects, their components and routines, time, scenes, and
// the frame loop that calls the engine's modules in order.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code talks to (one per process, or per test).
    static World& current();
    static bool hasCurrent();

    // --- objects
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    GameObject& Instantiate(const Template& t, Vec3 position, Vec3 euler = {}, Transform* parent = nullptr);
    void Destroy(GameObject* obj, float delay = 0);
    void KeepAcrossLoads(GameObject* obj);
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    template <class T> T* FindComponent() const {
        for (auto& o : objects_)
            if (!o->destroying_)
                if (T* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T> std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (!o->destroying_)
                for (auto& c : o->components_)
                    if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // Objects created so far: a lookup kept by name holds while this stays.
    long long objectsMade() const { return objectsMade_; }

    // --- scenes, loaded by index from the scene list
    using SceneBuilder = std::function<void(World&, int index)>;
    void setSceneBuilder(SceneBuilder b) { sceneBuilder_ = std::move(b); }
    void LoadScene(int index); // at the end of this frame
    void LoadSceneNow(int index);
    int sceneIndex() const { return sceneIndex_; }
    int sceneLoads() const { return sceneLoads_; }

    // --- time and the frame
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void step(float realDelta); // one whole frame
    Scheduler& scheduler() { return scheduler_; }
    Screen& screen() { return screen_; }

    // --- modules
    void addModule(Module* m) {
        modules_.push_back(m);
        foundModules_.clear();
    }
    // Components ask for modules every frame: each answer, null too, is
    // remembered by type until another module comes.
    template <class T> T* module() const {
        const std::type_info* key = &typeid(T);
        for (const auto& [k, m] : foundModules_)
            if (k == key) return static_cast<T*>(m);
        T* found = nullptr;
        for (Module* m : modules_)
            if ((found = dynamic_cast<T*>(m))) break;
        foundModules_.emplace_back(key, static_cast<void*>(found));
        return found;
    }
    // A module every engine runs with (input, physics): absent, it is named.
    template <class T> T& requireModule() const {
        if (T* t = module<T>()) return *t;
        ThrowMissing("the engine", typeid(T));
    }

    // --- application notifications
    void ApplicationPause(bool paused);
    void ApplicationQuit();
    // Whether the player can see and reach the game now: false from a pause
    // notification (a window that lost focus or was minimised, a hidden
    // page) until the resume.
    bool inForeground() const { return !applicationPaused_; }
    bool quitRequested() const { return quitRequested_; }
    void Quit() { quitRequested_ = true; }

    AssetStore& assets() { return *assets_; }

    // Creation and start steps for objects made since the last call. Scene
    // loads and Instantiate call it; tests building objects by hand may too.
    void AwakePending();
    // Removes every object at once, kept ones included (the end of the process).
    void Clear();

  private:
    friend class GameObject;
    void componentAttached(Component& c);
    void objectActivated(GameObject& o);
    void startPending();
    void runDestruction();
    void destroyNow(GameObject& o);
    void unloadScene();
    void forEachLive(const std::function<void(Component&)>& f);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> toAwake_;
    std::vector<Component*> toStart_;
    struct Delayed {
        LifeWatch watch;
        GameObject* obj;
        double at;
    };
    std::vector<Delayed> delayed_;
    std::vector<Module*> modules_;
    mutable std::vector<std::pair<const std::type_info*, void*>> foundModules_; // the T* found
    Scheduler scheduler_;
    Time time_;
    Screen screen_;
    SceneBuilder sceneBuilder_;
    int sceneIndex_ = -1;
    int pendingScene_ = -1;
    int sceneLoads_ = 0;
    long long objectsMade_ = 0;
    bool quitRequested_ = false;
    bool applicationPaused_ = false;
    double fixedAccumulator_ = 0;
    std::unique_ptr<AssetStore> assets_;
    World* previous_ = nullptr;
};

// Shorthands for game code.
inline World& world() {
    return World::current();
}
inline const Time& time() {
    return World::current().time();
}
inline float deltaTime() {
    return World::current().time().deltaTime;
}
inline Screen& screen() {
    return World::current().screen();
}
GameObject& Instantiate(const Template& t, Vec3 position, Vec3 euler = {}, Transform* parent = nullptr);
void Destroy(GameObject* obj, float delay = 0);
inline void Destroy(GameObject& obj, float delay = 0) {
    Destroy(&obj, delay);
}

} // namespace engine
